/*
 * Implements a single-byte encoding whose 256 entries are filled lazily. The first call that needs
 * them takes the fill mutex, builds empty tables, runs the subclass's FillTables (which feeds
 * AddMapping) and then finds the self-mapping runs before publishing. Decoding reads mDecode, one
 * flagged entry per byte, after trying a direct-copy run and, on AVX-512 machines, a permute
 * decoder over mDecodeUnits; bytes with several units fall to DecodeFrom. Encoding reads a
 * two-level page table built by IndexUnit, after narrowing a self-mapping run.
 */
#include "core/text/encodings/GSimpleEncoding.h"

#include <algorithm>
#include <climits>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "core/base/GException.h"
#include "core/text/encodings/GCharCode.h"
#include "core/text/encodings/GEncodingKernels.h"
#include "core/text/encodings/generated/GSingleByteTables.h"
#include "core/text/encodings/GUnicodeEncoding.h"

namespace {

constexpr int cByteCount = 256;

void StoreUnit(unsigned char* dst, uint16_t unit) { std::memcpy(dst, &unit, 2); }

// Any lane equal to this makes DecodeByPermutes stop before that block, so the scalar block in
// ConvertTo decides those bytes.
constexpr uint16_t cCarefulUnit = 0xFFFF;

#if defined(__x86_64__)
// 32 bytes at a time, each looked up in the 256 units by four 64-entry permutes; stops before the
// first block with a careful unit and returns how many bytes were written.
__attribute__((target("avx512f,avx512bw"))) int DecodeByPermutes(unsigned char const* src, int n, unsigned char* dst,
                                                                  uint16_t const* units) {
    // The 256 units sit in eight registers of 32; the aligned load relies on mDecodeUnits being
    // 64-byte aligned.
    __m512i table[8];
    for (int k = 0; k < 8; ++k)
        table[k] = _mm512_load_si512(units + 32 * k);
    const __m512i bit6 = _mm512_set1_epi16(0x40);
    const __m512i bit7 = _mm512_set1_epi16(0x80);
    const __m512i careful = _mm512_set1_epi16(static_cast<short>(cCarefulUnit));
    int i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m512i bytes = _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<__m256i const*>(src + i)));
        // Bits 0-5 pick an entry of a register pair, bits 6 and 7 the pair.
        const __m512i r0 = _mm512_permutex2var_epi16(table[0], bytes, table[1]);
        const __m512i r1 = _mm512_permutex2var_epi16(table[2], bytes, table[3]);
        const __m512i r2 = _mm512_permutex2var_epi16(table[4], bytes, table[5]);
        const __m512i r3 = _mm512_permutex2var_epi16(table[6], bytes, table[7]);
        // Example: byte 0xC5 (197) has bits 6 and 7 set, so it takes r3, whose pair holds units
        // 192 to 255, at entry 197 - 192 = 5.
        const __mmask32 high6 = _mm512_test_epi16_mask(bytes, bit6);
        const __mmask32 high7 = _mm512_test_epi16_mask(bytes, bit7);
        const __m512i low = _mm512_mask_blend_epi16(high6, r0, r1);
        const __m512i high = _mm512_mask_blend_epi16(high6, r2, r3);
        const __m512i units32 = _mm512_mask_blend_epi16(high7, low, high);
        if (_mm512_cmpeq_epi16_mask(units32, careful) != 0)
            break;
        _mm512_storeu_si512(dst + 2 * i, units32);
    }
    return i;
}

// Checked once, when the program loads; ConvertTo uses the permute decoder only when this is true.
const bool cHasPermutes = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
#endif

// The glyph list lives in static tables; any UTF-16 encoding object reads them.
GUnicodeEncoding const& GlyphList() {
    // Used only when there is no shared UTF-16 instance.
    static GUnicodeEncoding const cSpare;
    GUnicodeEncoding const* unicode = GUnicodeEncoding::GetInstance();
    if (unicode == nullptr)
        unicode = &cSpare;
    // A null code table means the glyph list is not built; this throw passes out of FillTables
    // through AddGlyphListMapping, and EnsureFilled lets the next use try again.
    if (unicode->GetCharCodes() == nullptr)
        throw GException();
    return *unicode;
}

// Bytes in [first, first + span] become units of the same value, 16 at a time while a whole block
// qualifies; returns how many were written.
int DecodeDirectRun(unsigned char const* src, int n, unsigned char* dst, uint8_t first, uint8_t span) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i low = _mm_set1_epi8(static_cast<char>(first));
    const __m128i width = _mm_set1_epi8(static_cast<char>(span));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<__m128i const*>(src + i));
        // The subtraction wraps, so bytes below first become large offsets; offset <= span exactly
        // when max(offset, span) == span. Example: first 0x20 and span 0x5E take 0x20 to 0x7E,
        // while 0x1F gives offset 0xFF and ends the run.
        const __m128i offset = _mm_sub_epi8(v, low);
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(offset, width), width)) != 0xFFFF)
            break;
        // Interleaving with zero makes each byte a 16-bit unit of the same value in the machine's
        // byte order, the order StoreUnit writes.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * i), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * i + 16), _mm_unpackhi_epi8(v, zero));
    }
#else
    (void)src;
    (void)n;
    (void)dst;
    (void)first;
    (void)span;
#endif
    // Zero without SSE2, so ConvertTo then decodes every byte through its table.
    return i;
}

// The longest run of values whose entry says "itself"; false when there is none.
template <class Same>
bool LongestRun(Same same, uint8_t& first, uint8_t& last) {
    int bestFirst = 0;
    int bestLength = 0;
    for (int b = 0; b < cByteCount;) {
        if (!same(b)) {
            ++b;
            continue;
        }
        int end = b;
        while (end < cByteCount && same(end))
            ++end;
        // Only a strictly longer run replaces the best, so of runs of equal length the first is
        // kept. Example: 0x20 to 0x7E (95 values) and 0xA0 to 0xFF (96) give 0xA0 to 0xFF.
        if (end - b > bestLength) {
            bestFirst = b;
            bestLength = end - b;
        }
        b = end;
    }
    first = static_cast<uint8_t>(bestFirst);
    // With no run this wraps to 0xFF; first and last are read only when the result is true.
    last = static_cast<uint8_t>(bestFirst + bestLength - 1);
    return bestLength > 0;
}

} // namespace

// The tables are made with the fill: an encoding that is never used touches no memory for them.
GSimpleEncoding::GSimpleEncoding(GBuffer const& description) : mDescription(description) {}

// Page 0 of mEncodePages is the one empty page, and every high byte starts pointing at it. A
// lookup of any unit therefore reads in range and finds 0 until IndexUnit gives its high byte a
// page.
void GSimpleEncoding::MakeEmptyTables() {
    mNameIndex = GDict<GBuffer, unsigned char>(cByteCount);
    mUnicodeIndex = GDict<GCharCode, unsigned char>(cByteCount);
    mGlyphNames.Resize(cByteCount);
    mGlyphFlags.Resize(cByteCount);
    mUnicodeTexts.Resize(cByteCount);
    std::memset(mDecode, 0, sizeof mDecode);
    // Every byte starts careful, so the permute decoder copies nothing until SetUnicode gives a
    // byte a single unit.
    std::fill(std::begin(mDecodeUnits), std::end(mDecodeUnits), cCarefulUnit);
    std::memset(mEncodePageOf, 0, sizeof mEncodePageOf);
    mEncodePages.Resize(cByteCount);
}

GSimpleEncoding::~GSimpleEncoding() = default;

// Double-checked: the acquire load pairs with the release store at the end, so a thread that sees
// mFilled also sees the finished tables without locking.
void GSimpleEncoding::EnsureFilled() const {
    if (mFilled.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::recursive_mutex> lock(mFillMutex);
    // The mutex is recursive so that AddMapping calls from FillTables on the holding thread get
    // here and return at mFilling; another thread waits on the lock and then returns at mFilled.
    if (mFilling || mFilled.load(std::memory_order_relaxed))
        return;
    GSimpleEncoding& self = const_cast<GSimpleEncoding&>(*this);
    // Tables are built once; a retry after a throw runs FillTables again on the tables the failed
    // try left.
    if (!mTablesMade) {
        self.MakeEmptyTables();
        mTablesMade = true;
    }
    mFilling = true;
    try {
        self.FillTables();
    } catch (...) {
        mFilling = false;
        throw;
    }
    // Cleared before the tables are published: a reader that sees them filled never reads it
    // while it changes.
    mFilling = false;
    self.FindDirectRuns();
    mFilled.store(true, std::memory_order_release);
}

// Each public mapping call completes the fill first, so a mapping added from outside lands on top
// of FillTables' mappings.
void GSimpleEncoding::AddMapping(unsigned char byte, GBuffer const& name, GCharCode const& unicode, bool always) {
    EnsureFilled();
    // With always set, an empty name still marks the byte as having a glyph entry, and
    // GetGlyphName then answers true with an empty name.
    if (always || !name.IsEmpty())
        SetName(byte, name);
    if (unicode.IsEmpty())
        return;
    SetUnicode(byte, unicode);
    // A fill finds the runs once at its end.
    if (!mFilling)
        FindDirectRuns();
}

void GSimpleEncoding::AddMapping(unsigned char byte, GBuffer const& name, unsigned short unicode) {
    AddMapping(byte, name, GCharCode(unicode), false);
}

void GSimpleEncoding::AddMapping(unsigned char byte, GBuffer const& name) {
    AddMapping(byte, name, GCharCode(), false);
}

void GSimpleEncoding::AddMapping(unsigned char byte, GCharCode const& unicode) {
    AddMapping(byte, GBuffer::cEmptyBuffer, unicode, false);
}

void GSimpleEncoding::AddMapping(unsigned char byte, unsigned short unicode) {
    AddMapping(byte, GBuffer::cEmptyBuffer, GCharCode(unicode), false);
}

void GSimpleEncoding::AddGlyphListMapping(unsigned char byte, char const* name) {
    const GBuffer glyph = StaticName(name);
    GCharCode unicode;
    GlyphList().GetCharCode(glyph, unicode);
    AddMapping(byte, glyph, unicode, false);
}

// A zero code in the column means the row has no byte there, so byte 0 never gets a name this way.
void GSimpleEncoding::AddLatinGlyphNames(uint8_t GLatinGlyphRow::*code) {
    for (GLatinGlyphRow const& row : cLatinGlyphNames)
        if (row.*code != 0)
            AddMapping(row.*code, StaticName(row.name));
}

// toUnicode needs 256 entries; since 0 means none, no byte can be mapped to U+0000 through it.
void GSimpleEncoding::AddUnicodeValues(uint16_t const* toUnicode) {
    for (int byte = 0; byte < cByteCount; ++byte)
        if (toUnicode[byte] != 0)
            AddMapping(static_cast<unsigned char>(byte), static_cast<unsigned short>(toUnicode[byte]));
}

// True also for a byte given an empty name with always set.
bool GSimpleEncoding::HasMapping(unsigned char byte) const {
    EnsureFilled();
    return mGlyphFlags[byte] || !mUnicodeTexts[byte].IsEmpty();
}

void GSimpleEncoding::SetName(unsigned char byte, GBuffer const& name) {
    mGlyphNames[byte] = name;
    mGlyphFlags[byte] = true;
    // An empty name names no glyph: indexed, it would turn every nameless glyph into this byte.
    if (name.IsEmpty())
        return;
    int slot;
    // Only the first byte given a name is indexed; a later byte with the same name keeps it in
    // mGlyphNames, but GetCharCode still finds the first.
    if (!mNameIndex.GetExistingIndex(name, slot))
        mNameIndex.Put(name, byte);
}

void GSimpleEncoding::SetUnicode(unsigned char byte, GCharCode const& unicode) {
    GBuffer& text = mUnicodeTexts[byte];
    unicode.GetUnicode(text);
    // Example: the unit 0x00E9 gives entry 0x100E9. The low 16 bits are what the block decoder
    // writes, and bit 16 tells a single unit from 0 (no text) and from cSeveralUnits.
    if (text.GetLength() == 2)
        mDecode[byte] = cSingleUnit | GEncodingKernels::LoadUnit(text.GetPtr());
    else
        mDecode[byte] = text.IsEmpty() ? 0 : cSeveralUnits;
    mDecodeUnits[byte] = text.GetLength() == 2 ? GEncodingKernels::LoadUnit(text.GetPtr()) : cCarefulUnit;

    int slot;
    // Like a name, a Unicode value keeps the first byte mapped to it, in the encode pages too.
    if (!mUnicodeIndex.GetExistingIndex(unicode, slot)) {
        mUnicodeIndex.Put(unicode, byte);
        // The encoder looks up single units; longer codes are reached only through the index.
        if (unicode.GetLength() == 2)
            IndexUnit(static_cast<unsigned short>(unicode), byte);
    }
}

void GSimpleEncoding::FindDirectRuns() {
    // A byte decodes to itself when its entry is exactly the single-unit flag plus its own value,
    // e.g. 0x10041 for byte 0x41.
    auto decodesToItself = [this](int b) { return mDecode[b] == (cSingleUnit | static_cast<uint32_t>(b)); };
    // Read fresh on each call, as IndexUnit may have grown mEncodePages; while mEncodePageOf[0] is
    // still 0, no unit below 0x100 is indexed and the empty page gives no run.
    uint16_t const* lowPage = &mEncodePages[mEncodePageOf[0] * cByteCount];
    auto encodesToItself = [lowPage](int u) { return lowPage[u] == (cHasByte | static_cast<uint16_t>(u)); };
    mDecodeRun.exists = LongestRun(decodesToItself, mDecodeRun.first, mDecodeRun.last);
    mEncodeRun.exists = LongestRun(encodesToItself, mEncodeRun.first, mEncodeRun.last);
}

// Page index 0 doubles as "no page", which keeps page 0 empty: the first unit of any high byte, 0
// included, gets a new page appended. Example: with only page 0 present, unit 0x20AC makes page 1
// (entries 256 to 511) and stores cHasByte | byte at 256 + 0xAC.
void GSimpleEncoding::IndexUnit(uint16_t unit, unsigned char byte) {
    const int high = unit >> 8;
    if (mEncodePageOf[high] == 0) {
        const int pages = mEncodePages.GetCount() / cByteCount;
        mEncodePages.Resize((pages + 1) * cByteCount);
        mEncodePageOf[high] = static_cast<uint16_t>(pages);
    }
    // cHasByte keeps the entry non-zero even for byte 0, since 0 means no byte.
    mEncodePages[mEncodePageOf[high] * cByteCount + (unit & 0xFF)] = static_cast<uint16_t>(cHasByte | byte);
}

int32_t GSimpleEncoding::ConvertTo(GBuffer const& source, GUnicodeEncoding const* target, GBuffer& output) const {
    EnsureFilled();
    // Source and output are the same buffer: the input is copied first, since output is cleared
    // and rewritten.
    if (&source == &output) {
        GBuffer copy(source);
        return ConvertTo(copy, target, output);
    }
    const int n = source.GetLength();
    output.Clear();
    if (n == 0)
        return cConvertOK;
    // 2 * n must fit in an int, with two bytes spare.
    if (n > (INT_MAX - 2) / 2)
        throw GMemoryException();
    // Two bytes per input byte are enough for every single-unit byte; a byte with several units
    // leaves this path for DecodeFrom, which appends.
    output.Allocate(2 * n);
    unsigned char const* src = source.GetPtr();
    unsigned char* dst = output.GetWritePtr();
    uint32_t const* table = mDecode;
    const uint16_t fallback = GetDefaultUnit();
    int32_t status = cConvertOK;
    int i = 0;
    // Each pass takes the self run, then the permute decoder, then one branch-free block of up to
    // 64 bytes, so each pass moves at least one byte.
    while (i < n) {
        if (mDecodeRun.exists)
            i += DecodeDirectRun(src + i, n - i, dst + 2 * i, mDecodeRun.first, mDecodeRun.last - mDecodeRun.first);
#if defined(__x86_64__)
        if (cHasPermutes)
            i += DecodeByPermutes(src + i, n - i, dst + 2 * i, mDecodeUnits);
#endif
        // A block without branches; only a block with a byte lacking one unit is looked at again.
        const int stop = std::min(n, i + 64);
        // Starts as the flag alone: AND-ing in each entry keeps it only while every byte of the
        // block has a single unit, so all becomes 0 as soon as one byte has none or several.
        uint32_t all = cSingleUnit;
        int j = i;
        for (; j + 4 <= stop; j += 4) {
            const uint32_t e0 = table[src[j]];
            const uint32_t e1 = table[src[j + 1]];
            const uint32_t e2 = table[src[j + 2]];
            const uint32_t e3 = table[src[j + 3]];
            all &= e0 & e1 & e2 & e3;
            // Four units packed into one 8-byte store; entries without a single unit write their
            // low bits here and are put right below.
            const uint64_t four = static_cast<uint64_t>(e0 & 0xFFFF) | static_cast<uint64_t>(e1 & 0xFFFF) << 16 |
                                  static_cast<uint64_t>(e2 & 0xFFFF) << 32 | static_cast<uint64_t>(e3 & 0xFFFF) << 48;
            std::memcpy(dst + 2 * j, &four, 8);
        }
        for (; j < stop; ++j) {
            const uint32_t entry = table[src[j]];
            StoreUnit(dst + 2 * j, static_cast<uint16_t>(entry));
            all &= entry;
        }
        // Runs only when the block holds such a byte. A byte with no text gets the default unit
        // and makes the result lossy. The first byte with several units cuts output to the units
        // before it, and DecodeFrom does the rest from that byte, keeping either part's lossy
        // flag.
        for (j = i; all == 0 && j < stop; ++j) {
            const uint32_t entry = table[src[j]];
            if ((entry & cSingleUnit) != 0)
                continue;
            if (entry != 0) {
                output.SetLength(2 * j);
                return DecodeFrom(src, n, j, output) == cConvertOK ? status : cConvertLossy;
            }
            StoreUnit(dst + 2 * j, fallback);
            status = cConvertLossy;
        }
        i = stop;
    }
    output.SetLength(2 * n);
    return status;
}

// Appends each byte's whole text, or the default unit where there is none; it handles the tail
// once a byte with several units is met.
int32_t GSimpleEncoding::DecodeFrom(unsigned char const* src, int n, int i, GBuffer& output) const {
    const uint16_t fallback = GetDefaultUnit();
    int32_t status = cConvertOK;
    for (; i < n; ++i) {
        GBuffer const& text = mUnicodeTexts[src[i]];
        if (text.IsEmpty()) {
            output += static_cast<unsigned short>(fallback);
            status = cConvertLossy;
        } else {
            output += text;
        }
    }
    return status;
}

int32_t GSimpleEncoding::ConvertFromUnicode(GBuffer const& source, GBuffer& output) const {
    EnsureFilled();
    if (&source == &output) {
        GBuffer copy(source);
        return ConvertFromUnicode(copy, output);
    }
    // An odd final byte is not read; the output takes one byte per unit.
    const int n = source.GetLength() / 2;
    output.Clear();
    if (n == 0)
        return cConvertOK;
    output.Allocate(n);
    unsigned char const* src = source.GetPtr();
    unsigned char* dst = output.GetWritePtr();
    uint16_t const* pages = &mEncodePages[0];
    uint16_t const* pageOf = mEncodePageOf;
    const unsigned char fallback = GetDefaultByte();
    bool missing = false;
    int i = 0;
    while (i < n) {
        // Units in the self run narrow straight to bytes; up to 16 more units then go through the
        // pages before the run is tried again.
        if (mEncodeRun.exists)
            i += GEncodingKernels::NarrowRun(src + 2 * i, n - i, dst + i, mEncodeRun.first, mEncodeRun.last);
        for (const int stop = std::min(n, i + 16); i < stop; ++i) {
            const uint16_t unit = GEncodingKernels::LoadUnit(src + 2 * i);
            // Two reads: the page of the high byte, then the low byte's entry; the cast below
            // drops cHasByte. Example: unit 0x20AC reads mEncodePageOf[0x20], then entry 0xAC of
            // that page.
            const uint16_t entry = pages[pageOf[unit >> 8] * cByteCount + (unit & 0xFF)];
            // A unit without a byte becomes the default byte and marks the result lossy.
            dst[i] = entry != 0 ? static_cast<unsigned char>(entry) : fallback;
            missing |= entry == 0;
        }
    }
    output.SetLength(n);
    return missing ? cConvertLossy : cConvertOK;
}

// Fills the tables first like every look-up; codes of any other length than one byte have no name.
bool GSimpleEncoding::GetGlyphName(GCharCode const& code, GBuffer& name) const {
    EnsureFilled();
    name.Clear();
    if (code.GetLength() != 1)
        return false;
    const unsigned char byte = code;
    if (!mGlyphFlags[byte])
        return false;
    name = mGlyphNames[byte];
    return true;
}

void GSimpleEncoding::GetCharCode(GBuffer const& name, GCharCode& code) const {
    EnsureFilled();
    code.Clear();
    int slot;
    // The first byte given the name, as SetName indexed it; the code stays empty otherwise.
    if (mNameIndex.GetExistingIndex(name, slot))
        code.Set(mNameIndex.GetValueAt(slot));
}

// The description given to the constructor, untouched by the fill.
GBuffer const& GSimpleEncoding::GetASCIIDescription() const { return mDescription; }
