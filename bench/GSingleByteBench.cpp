// Win Ansi and Mac Roman to UTF-16 and back: our table encodings against ICU's converters
// ("windows-1252", "macintosh") on the same text. Arguments: text kind (0 ASCII, 1 Latin-1
// with accented letters), then the length in characters.
#include <benchmark/benchmark.h>
#include <unicode/ucnv.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "core/text/encodings/GASCIIEncoding.h"
#include "core/text/encodings/GMacRomanEncoding.h"
#include "core/text/encodings/GUnicodeEncoding.h"
#include "core/text/encodings/GWinAnsiEncoding.h"
#include "support/FoundationStartup.h"

namespace {

// ConverterCloser is the deleter that lets a unique_ptr close its ICU converter with ucnv_close
// when it goes out of scope.
struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// When ucnv_open fails, the caller gets an empty Converter instead of one holding a failed open.
Converter OpenConverter(char const* name) {
    UErrorCode error = U_ZERO_ERROR;
    Converter converter(ucnv_open(name, &error));
    return U_SUCCESS(error) ? std::move(converter) : Converter();
}

// Text-like characters that both encodings hold: words, spaces and punctuation, and for the
// Latin-1 kind one accented letter in five.
std::u16string MakeText(int kind, int length) {
    // Each table is a UTF-16 literal ending in a null, so sizeof / 2 - 1 gives the usable count.
    // For example, cPunctuation holds 11 marks plus the null: 24 bytes / 2 - 1 = 11.
    static char16_t const cLetters[] = u"etaoinshrdlucmfwypvbgkjqxzETAOINSHRDLU";
    static char16_t const cAccented[] = u"\u00E9\u00E8\u00E0\u00FC\u00F6\u00E4\u00DF\u00E7\u00F1\u00C9\u00D6\u00E2";
    static char16_t const cPunctuation[] = u".,;:!?-'\"()";
    // The seed depends on kind, so each text kind is the same fixed sequence on every run and for
    // both sides.
    std::mt19937 random(20240611u + static_cast<unsigned>(kind));
    std::u16string text;
    text.reserve(static_cast<std::size_t>(length));
    while (static_cast<int>(text.size()) < length) {
        // Values 0–15 give a space, 16–18 punctuation, and for kind 1 values 19–34 an accented
        // letter. That makes 16 accented letters against 65 plain ones, about one letter in five.
        const unsigned pick = random() % 100;
        if (pick < 16)
            text += u' ';
        else if (pick < 19)
            text += cPunctuation[random() % (sizeof cPunctuation / 2 - 1)];
        else if (kind == 1 && pick < 35)
            text += cAccented[random() % (sizeof cAccented / 2 - 1)];
        else
            text += cLetters[random() % (sizeof cLetters / 2 - 1)];
    }
    // The loop adds one unit per pass, so the text is exactly length units long.
    return text;
}

GBuffer UTF16Of(std::u16string const& text) {
    // There are two bytes per unit, in the machine's own byte order.
    return GBuffer(reinterpret_cast<unsigned char const*>(text.data()), static_cast<int>(text.size() * 2));
}

// The text in the converter's encoding (ICU makes it, so both sides read the same bytes).
std::string BytesOf(std::u16string const& text, char const* converterName) {
    Converter converter = OpenConverter(converterName);
    // A single-byte encoding gives one byte per character; the extra byte leaves room for ICU's
    // terminating null.
    std::string bytes(text.size() + 1, '\0');
    UErrorCode error = U_ZERO_ERROR;
    const int32_t n = ucnv_fromUChars(converter.get(), &bytes[0], static_cast<int32_t>(bytes.size()),
                                      text.data(), static_cast<int32_t>(text.size()), &error);
    // If the conversion fails, the bytes are empty, and the length checks after the timed loops
    // then skip the benchmark.
    bytes.resize(U_SUCCESS(error) ? static_cast<std::size_t>(n) : 0);
    return bytes;
}

void SetCounters(benchmark::State& state, std::size_t characters) {
    // Items are iterations times characters, so the reported rate is in characters per second.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * characters));
}

template <class Encoding>
void ToUTF16Ours(benchmark::State& state, char const* converterName) {
    StartFoundation();
    // The input text and its bytes are made once, before timing starts.
    const std::string bytes = BytesOf(MakeText(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))),
                                      converterName);
    const GBuffer source(reinterpret_cast<unsigned char const*>(bytes.data()), static_cast<int>(bytes.size()));
    Encoding const* encoding = Encoding::GetInstance();
    GUnicodeEncoding const* unicode = GUnicodeEncoding::GetInstance();
    // The same out buffer is reused across iterations.
    GBuffer out;
    for (auto _ : state) {
        benchmark::DoNotOptimize(encoding->ConvertTo(source, unicode, out));
        benchmark::DoNotOptimize(out.GetPtr());
    }
    // Only the last result is checked. Each byte becomes one 2-byte UTF-16 unit, so 1024
    // characters must give 2048 bytes.
    if (out.GetLength() != static_cast<int>(bytes.size() * 2))
        state.SkipWithError("wrong length");
    SetCounters(state, bytes.size());
}

void ToUTF16Icu(benchmark::State& state, char const* converterName) {
    const std::string bytes = BytesOf(MakeText(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))),
                                      converterName);
    Converter converter = OpenConverter(converterName);
    // One slot beyond the expected unit count leaves ICU room for its terminating null.
    std::vector<UChar> out(bytes.size() + 1);
    int32_t n = 0;
    for (auto _ : state) {
        UErrorCode error = U_ZERO_ERROR;
        n = ucnv_toUChars(converter.get(), out.data(), static_cast<int32_t>(out.size()), bytes.data(),
                          static_cast<int32_t>(bytes.size()), &error);
        benchmark::DoNotOptimize(out.data());
    }
    // ucnv_toUChars returns the count of UTF-16 units, which here is one per input byte.
    if (n != static_cast<int32_t>(bytes.size()))
        state.SkipWithError("wrong length");
    SetCounters(state, bytes.size());
}

// The caller's way into an encoding: its ConvertFrom with the UTF-16 encoding as the source's.
template <class Encoding>
void FromUTF16Ours(benchmark::State& state) {
    StartFoundation();
    const std::u16string text = MakeText(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const GBuffer source = UTF16Of(text);
    Encoding const* encoding = Encoding::GetInstance();
    GUnicodeEncoding const* unicode = GUnicodeEncoding::GetInstance();
    GBuffer out;
    // status holds the last iteration's result and is checked after timing.
    int32_t status = 0;
    for (auto _ : state) {
        status = encoding->ConvertFrom(source, unicode, out);
        benchmark::DoNotOptimize(out.GetPtr());
    }
    // Success needs cConvertOK and one output byte per input unit, for example 1,048,576 units to
    // 1,048,576 bytes.
    if (status != GEncoding::cConvertOK || out.GetLength() != static_cast<int>(text.size()))
        state.SkipWithError("lossy conversion");
    SetCounters(state, text.size());
}

void FromUTF16Icu(benchmark::State& state, char const* converterName) {
    const std::u16string text = MakeText(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Converter converter = OpenConverter(converterName);
    // One byte beyond the text length leaves room for the terminating null.
    std::string out(text.size() + 1, '\0');
    int32_t n = 0;
    for (auto _ : state) {
        UErrorCode error = U_ZERO_ERROR;
        n = ucnv_fromUChars(converter.get(), &out[0], static_cast<int32_t>(out.size()), text.data(),
                            static_cast<int32_t>(text.size()), &error);
        benchmark::DoNotOptimize(out.data());
    }
    if (n != static_cast<int32_t>(text.size()))
        state.SkipWithError("wrong length");
    SetCounters(state, text.size());
}

// Sizes registers four cases: kind 0 and 1, each at 1,024 and 1,048,576 characters.
void Sizes(benchmark::internal::Benchmark* b) {
    for (int kind : {0, 1})
        for (int length : {1 << 10, 1 << 20})
            b->Args({kind, length});
}


// These wrappers fix the encoding and the ICU converter name, so each direction and side registers
// as its own benchmark over the same bytes.
void WinAnsiToUTF16Ours(benchmark::State& state) { ToUTF16Ours<GWinAnsiEncoding>(state, "windows-1252"); }
void WinAnsiToUTF16Icu(benchmark::State& state) { ToUTF16Icu(state, "windows-1252"); }
void UTF16ToWinAnsiOurs(benchmark::State& state) { FromUTF16Ours<GWinAnsiEncoding>(state); }
void UTF16ToWinAnsiIcu(benchmark::State& state) { FromUTF16Icu(state, "windows-1252"); }
void MacRomanToUTF16Ours(benchmark::State& state) { ToUTF16Ours<GMacRomanEncoding>(state, "macintosh"); }
void MacRomanToUTF16Icu(benchmark::State& state) { ToUTF16Icu(state, "macintosh"); }
void UTF16ToMacRomanOurs(benchmark::State& state) { FromUTF16Ours<GMacRomanEncoding>(state); }
void UTF16ToMacRomanIcu(benchmark::State& state) { FromUTF16Icu(state, "macintosh"); }

// Apply(Sizes) runs each registered benchmark over all four argument pairs.
BENCHMARK(WinAnsiToUTF16Ours)->Name(TROVEL_BENCH_NAME("WinAnsiToUTF16", "ours"))->Apply(Sizes);
BENCHMARK(WinAnsiToUTF16Icu)->Name(TROVEL_BENCH_NAME("WinAnsiToUTF16", "icu"))->Apply(Sizes);
BENCHMARK(UTF16ToWinAnsiOurs)->Name(TROVEL_BENCH_NAME("UTF16ToWinAnsi", "ours"))->Apply(Sizes);
BENCHMARK(UTF16ToWinAnsiIcu)->Name(TROVEL_BENCH_NAME("UTF16ToWinAnsi", "icu"))->Apply(Sizes);
BENCHMARK(MacRomanToUTF16Ours)->Name(TROVEL_BENCH_NAME("MacRomanToUTF16", "ours"))->Apply(Sizes);
BENCHMARK(MacRomanToUTF16Icu)->Name(TROVEL_BENCH_NAME("MacRomanToUTF16", "icu"))->Apply(Sizes);
BENCHMARK(UTF16ToMacRomanOurs)->Name(TROVEL_BENCH_NAME("UTF16ToMacRoman", "ours"))->Apply(Sizes);
BENCHMARK(UTF16ToMacRomanIcu)->Name(TROVEL_BENCH_NAME("UTF16ToMacRoman", "icu"))->Apply(Sizes);

} // namespace
