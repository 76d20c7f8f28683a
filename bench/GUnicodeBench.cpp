// UTF-8 to UTF-16 and back, and composition (NFC), ours beside ICU on the same text: ASCII,
// Latin-1 prose and mixed CJK, 1 KB and 1 MB of UTF-8. Composition runs on text that is already
// composed and on its decomposed form (ours composes in place, so each run starts from a copy).
#include <benchmark/benchmark.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <cstdint>
#include <string>

#include "BenchRatio.h"
#include "core/bytes/GBuffer.h"
#include "core/text/encodings/GUnicodeEncoding.h"
#include "core/text/encodings/GUTF8Encoding.h"
#include "support/FoundationStartup.h"

namespace {

// Builds sample UTF-8 of each kind at about the size given by a benchmark's argument and prepares
// the input once outside the timed loop. Each iteration then times one conversion or composition,
// and every case reports the bytes of its input per iteration. Each case pairs a function on the
// library's encodings with one on ICU. RegisterAll runs during static initialisation, through
// cRegistered, so all cases are registered before the benchmark runner lists them. The enum values
// index both cSamples and KindName, so the three lists must stay in the same order.
enum TextKind { cASCII, cLatin1, cCJK };

char const* const cSamples[] = {
    "The quick brown fox jumps over the lazy dog while the printer spools another page. ",
    "D\xC3\xA9j\xC3\xA0 vu: \xC3\xBC" "ber die Stra\xC3\x9F" "e, \xC3\xA0 c\xC3\xB4t\xC3\xA9 du caf\xC3\xA9 "
    "\xC3\xA9l\xC3\xA9gant, na\xC3\xAFve fa\xC3\xA7" "ade, \xC3\xB1o\xC3\xB1o. ",
    "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88 "
    "PDF \xE5\x8D\xB0\xE5\x88\xB7 (\xE3\x81\x8C\xE3\x81\x8E\xE3\x81\x90) \xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4 "
    "\xE4\xB8\xAD\xE6\x96\x87 42, ",
};

char const* KindName(int kind) {
    static char const* const cNames[] = {"ASCII", "Latin1", "CJK"};
    return cNames[kind];
}

// About size bytes of UTF-8, whole sentences repeated.
std::string Text(int kind, int64_t size) {
    std::string text;
    std::string const sample = cSamples[kind];
    // Appends a whole sample only while the total stays within size. For example, the 83-byte
    // ASCII sample at size 1024 stops at 12 copies, which is 996 bytes, because a 13th copy would
    // make 1079.
    while (static_cast<int64_t>(text.size()) + static_cast<int64_t>(sample.size()) <= size)
        text += sample;
    // When size is smaller than one sample, the loop adds nothing, so a single sample is returned
    // and the text can be longer than size.
    return text.empty() ? sample : text;
}

std::u16string ToUTF16(std::string const& utf8) {
    // UTF-16 never needs more code units than the UTF-8 has bytes: 1 to 3 bytes give one unit and
    // 4 bytes give two. The buffer therefore always suffices, and the length reported back trims
    // it.
    std::u16string units(utf8.size(), u'\0');
    int32_t length = 0;
    UErrorCode error = U_ZERO_ERROR;
    u_strFromUTF8(&units[0], static_cast<int32_t>(units.size()), &length, utf8.data(), static_cast<int32_t>(utf8.size()), &error);
    units.resize(static_cast<std::size_t>(length));
    return units;
}

// Gives the NFD form, in which composed letters become a base letter followed by combining marks.
// This is the input for the ComposeDecomposed cases.
std::u16string Decomposed(std::u16string const& text) {
    UErrorCode error = U_ZERO_ERROR;
    icu::UnicodeString nfd = icu::Normalizer2::getNFDInstance(error)->normalize(
        icu::UnicodeString(text.data(), static_cast<int32_t>(text.size())), error);
    return std::u16string(nfd.getBuffer(), static_cast<std::size_t>(nfd.length()));
}

GBuffer Bytes(void const* data, std::size_t n) {
    // The length narrows to int; the largest buffer here is about 2 MB of UTF-16.
    return GBuffer(static_cast<unsigned char const*>(data), static_cast<int>(n));
}

void DecodeOurs(benchmark::State& state, int kind) {
    StartFoundation();
    const std::string text = Text(kind, state.range(0));
    const GBuffer source = Bytes(text.data(), text.size());
    // out is reused across iterations, so the library can keep its storage from one run to the
    // next, as ICU's preallocated string does.
    GBuffer out;
    GUnicodeEncoding const* unicode = GUnicodeEncoding::GetInstance();
    for (auto _ : state)
        benchmark::DoNotOptimize(GUTF8Encoding::GetInstance()->ConvertTo(source, unicode, out));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void DecodeICU(benchmark::State& state, int kind) {
    const std::string text = Text(kind, state.range(0));
    // Sized by the same byte bound as in ToUTF16 and allocated once, so the timed loop only
    // converts.
    std::u16string out(text.size(), u'\0');
    for (auto _ : state) {
        int32_t length = 0;
        UErrorCode error = U_ZERO_ERROR;
        u_strFromUTF8(&out[0], static_cast<int32_t>(out.size()), &length, text.data(), static_cast<int32_t>(text.size()), &error);
        benchmark::DoNotOptimize(length);
        // Forces the writes into out to be treated as observed, so the conversion cannot be
        // optimised away.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void EncodeOurs(benchmark::State& state, int kind) {
    StartFoundation();
    const std::u16string text = ToUTF16(Text(kind, state.range(0)));
    // The source holds raw UTF-16 units, two bytes each. The throughput below counts these input
    // bytes rather than the UTF-8.
    const GBuffer source = Bytes(text.data(), text.size() * 2);
    GBuffer out;
    GUnicodeEncoding const* unicode = GUnicodeEncoding::GetInstance();
    for (auto _ : state)
        benchmark::DoNotOptimize(GUTF8Encoding::GetInstance()->ConvertFrom(source, unicode, out));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size() * 2));
}

void EncodeICU(benchmark::State& state, int kind) {
    const std::u16string text = ToUTF16(Text(kind, state.range(0)));
    // Three bytes per UTF-16 unit covers the worst case: a BMP character above U+07FF takes 3
    // bytes for one unit, and a surrogate pair takes 4 bytes for two units.
    std::string out(text.size() * 3, '\0');
    for (auto _ : state) {
        int32_t length = 0;
        UErrorCode error = U_ZERO_ERROR;
        u_strToUTF8(&out[0], static_cast<int32_t>(out.size()), &length, text.data(), static_cast<int32_t>(text.size()), &error);
        benchmark::DoNotOptimize(length);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size() * 2));
}

void ComposeComposedOurs(benchmark::State& state, int kind) {
    StartFoundation();
    const std::u16string text = ToUTF16(Text(kind, state.range(0)));
    GBuffer buffer = Bytes(text.data(), text.size() * 2);
    GUnicodeEncoding const* unicode = GUnicodeEncoding::GetInstance();
    for (auto _ : state) {
        // Composes the buffer in place and keeps the result. The input was already composed, so
        // every iteration sees composed text.
        unicode->EnsureComposedUnicode(buffer);
        benchmark::DoNotOptimize(buffer.GetLength());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size() * 2));
}

void ComposeICU(benchmark::State& state, std::u16string const& text) {
    UErrorCode error = U_ZERO_ERROR;
    icu::Normalizer2 const* nfc = icu::Normalizer2::getNFCInstance(error);
    const icu::UnicodeString source(text.data(), static_cast<int32_t>(text.size()));
    icu::UnicodeString out;
    for (auto _ : state) {
        // Writes into out, replacing its contents, so the source is never modified and no copy is
        // needed.
        nfc->normalize(source, out, error);
        benchmark::DoNotOptimize(out.length());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size() * 2));
}

void ComposeComposedICU(benchmark::State& state, int kind) { ComposeICU(state, ToUTF16(Text(kind, state.range(0)))); }

void ComposeDecomposedOurs(benchmark::State& state, int kind) {
    StartFoundation();
    const std::u16string text = Decomposed(ToUTF16(Text(kind, state.range(0))));
    const GBuffer source = Bytes(text.data(), text.size() * 2);
    GUnicodeEncoding const* unicode = GUnicodeEncoding::GetInstance();
    GBuffer buffer;
    for (auto _ : state) {
        // Restores the decomposed input before each run, because composition replaces it in place.
        // This copy falls inside the timing.
        buffer = source;
        unicode->EnsureComposedUnicode(buffer);
        benchmark::DoNotOptimize(buffer.GetLength());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size() * 2));
}

void ComposeDecomposedICU(benchmark::State& state, int kind) {
    ComposeICU(state, Decomposed(ToUTF16(Text(kind, state.range(0)))));
}

using Workload = void (*)(benchmark::State&, int);

// Registers caseName/Kind@ours and caseName/Kind@icu with arguments 1024 and 1048576. The argument
// reaches Text as state.range(0), and kind is forwarded to the workload.
void Register(std::string const& caseName, Workload ours, Workload icu, int kind) {
    const std::string base = caseName + "/" + KindName(kind);
    for (auto const& [impl, run] : {std::pair<char const*, Workload>{"ours", ours}, {"icu", icu}})
        benchmark::RegisterBenchmark((base + "@" + impl).c_str(), run, kind)->Arg(1 << 10)->Arg(1 << 20);
}

int RegisterAll() {
    for (int kind : {cASCII, cLatin1, cCJK}) {
        Register("UTF8ToUTF16", DecodeOurs, DecodeICU, kind);
        Register("UTF16ToUTF8", EncodeOurs, EncodeICU, kind);
        Register("ComposeComposed", ComposeComposedOurs, ComposeComposedICU, kind);
        // Decomposing ASCII leaves it unchanged, so this case would only repeat ComposeComposed.
        if (kind != cASCII)
            Register("ComposeDecomposed", ComposeDecomposedOurs, ComposeDecomposedICU, kind);
    }
    return 0;
}

// Evaluated at static initialisation; the value itself is never used.
const int cRegistered = RegisterAll();

} // namespace
