/*
 * Tests GSimpleEncoding, a table of 256 bytes in which each byte may carry a glyph name, a UTF-16
 * value (one unit or several), or both. Lookups by name and by value return the first byte that
 * was added. ConvertTo decodes bytes into units for GUnicodeEncoding, and ConvertFromUnicode
 * encodes units back. Either direction writes the default character and returns cConvertLossy
 * where a byte or unit has no mapping. Most tests build their own encoding with AddMapping and
 * then convert. The last tests check long inputs on the built-in encodings against the same text
 * converted one character at a time.
 */
#include "core/text/encodings/GSimpleEncoding.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/memory/GSharedObject.h"
#include "support/SingleByteTestSetup.h"

namespace {

class GSimpleEncodingTest : public ::testing::Test {
protected:
    void SetUp() override { StartFoundation(); }

    // The target of every ConvertTo call here, so ConvertTo's output is always read back as UTF-16
    // units.
    GUnicodeEncoding const* Unicode() const { return GUnicodeEncoding::GetInstance(); }
};

// Built directly, an encoding is empty and carries the name it was given.
TEST_F(GSimpleEncodingTest, StartsEmpty) {
    // The name passed to the constructor serves as the description and as the type that IsOfType
    // matches.
    GSharedObject<GSimpleEncoding> encoding(new GSimpleEncoding(GBuffer("FontSpecific")));
    EXPECT_EQ(BytesOf(encoding->GetASCIIDescription()), "FontSpecific");
    EXPECT_TRUE(encoding->IsOfType(GBuffer("FontSpecific")));
    for (int b = 0; b < 256; ++b) {
        EXPECT_FALSE(encoding->HasMapping(static_cast<unsigned char>(b)));
        // DecodeByte gives -1 for a byte with no value. Every test in this file relies on that.
        EXPECT_EQ(DecodeByte(*encoding, b), -1);
    }
    GBuffer out;
    // With no mappings at all, 'A' has no byte. It is written as the default character, '@' in
    // these tests, and the status drops to lossy.
    EXPECT_EQ(encoding->ConvertFromUnicode(UTF16Buffer(u"A"), out), GEncoding::cConvertLossy);
    EXPECT_EQ(BytesOf(out), "@");
}

// Two bytes share one name and one value. Both reverse lookups keep 0x10, the first one added,
// while 0x20 still decodes on its own.
TEST_F(GSimpleEncodingTest, BothIndexesKeepTheFirstByte) {
    GSimpleEncoding encoding(GBuffer("Test"));
    encoding.AddMapping(0x10, GBuffer("dot"), static_cast<unsigned short>(0x2022));
    encoding.AddMapping(0x20, GBuffer("dot"), static_cast<unsigned short>(0x2022));

    GCharCode code;
    // GetCharCode reports its answer through the out-parameter code.
    encoding.GetCharCode(GBuffer("dot"), code);
    EXPECT_EQ(code, GCharCode(static_cast<unsigned char>(0x10)));
    GBuffer out;
    EXPECT_EQ(encoding.ConvertFromUnicode(UTF16Buffer(u"\u2022"), out), GEncoding::cConvertOK);
    EXPECT_EQ(BytesOf(out), "\x10");
    // The later byte still has its own name and text.
    EXPECT_EQ(GlyphNameOf(encoding, 0x20), "dot");
    EXPECT_EQ(DecodeByte(encoding, 0x20), 0x2022);
}

// A name alone or a value alone each makes HasMapping true. A name-only byte still decodes to
// nothing, and a value-only byte has no glyph name.
TEST_F(GSimpleEncodingTest, NamesAndValuesOnTheirOwn) {
    GSimpleEncoding encoding(GBuffer("Test"));
    encoding.AddMapping(0x41, GBuffer("Asmall"));
    encoding.AddMapping(0x42, GCharCode(static_cast<unsigned short>(0x0042)));

    EXPECT_TRUE(encoding.HasMapping(0x41));
    EXPECT_TRUE(encoding.HasMapping(0x42));
    EXPECT_EQ(GlyphNameOf(encoding, 0x41), "Asmall");
    EXPECT_EQ(DecodeByte(encoding, 0x41), -1);  // a glyph without a value
    EXPECT_EQ(DecodeByte(encoding, 0x42), 0x42);
    // The name starts out non-empty so the test can show that a failed GetGlyphName clears it.
    GBuffer name("stale");
    EXPECT_FALSE(encoding.GetGlyphName(GCharCode(static_cast<unsigned char>(0x42)), name));
    EXPECT_TRUE(name.IsEmpty());
}

// An entry forced with an empty name counts as a glyph but gives no name to look up.
TEST_F(GSimpleEncodingTest, AnEmptyNameIsNeverIndexed) {
    GSimpleEncoding encoding(GBuffer("Test"));
    // The fourth argument, true, forces an entry even though both the name and the code are empty.
    encoding.AddMapping(0x07, GBuffer(), GCharCode(), true);
    EXPECT_TRUE(encoding.HasMapping(0x07));
    GBuffer name;
    EXPECT_TRUE(encoding.GetGlyphName(GCharCode(static_cast<unsigned char>(0x07)), name));
    EXPECT_TRUE(name.IsEmpty());
    // The code starts as one byte so the test can see GetCharCode empty it when the name is empty.
    GCharCode code(static_cast<unsigned char>(1));
    encoding.GetCharCode(GBuffer(), code);
    EXPECT_TRUE(code.IsEmpty());
    // Without always, an empty name and an empty code change nothing.
    encoding.AddMapping(0x08, GBuffer(), GCharCode(), false);
    EXPECT_FALSE(encoding.HasMapping(0x08));
}

// A byte may stand for a sequence of units (a ligature without a code of its own).
TEST_F(GSimpleEncodingTest, BytesWithSeveralUnits) {
    GSimpleEncoding encoding(GBuffer("Test"));
    GCharCode th;
    th.SetUnicode(UTF16Buffer(u"Th"));
    encoding.AddMapping(0x01, GBuffer("T_h"), th, false);
    encoding.AddMapping(0x54, static_cast<unsigned short>('T'));
    encoding.AddMapping(0x68, static_cast<unsigned short>('h'));

    GBuffer out;
    // Trace: 'T' gives T, 0x01 gives Th, 'h' gives h, 0x02 is unmapped and gives '@', and 'T'
    // gives T. The result is TThh@T, and the status is lossy because of 0x02 alone.
    EXPECT_EQ(encoding.ConvertTo(ByteBuffer("T\x01h\x02T"), Unicode(), out), GEncoding::cConvertLossy);
    EXPECT_EQ(UnitsOf(out), u"TThh@T");
    EXPECT_EQ(encoding.ConvertTo(ByteBuffer("\x01\x01"), Unicode(), out), GEncoding::cConvertOK);
    EXPECT_EQ(UnitsOf(out), u"ThTh");
    // Encoding goes unit by unit, so the sequence comes back as its letters.
    EXPECT_EQ(encoding.ConvertFromUnicode(UTF16Buffer(u"Th"), out), GEncoding::cConvertOK);
    // 'T' and 'h' each have a byte of their own, so the status stays OK. The two-unit value of
    // 0x01 is never matched.
    EXPECT_EQ(BytesOf(out), "Th");
}

TEST_F(GSimpleEncodingTest, UnitsWithoutByteAndOddLengths) {
    GSimpleEncoding encoding(GBuffer("Test"));
    encoding.AddMapping(0x41, static_cast<unsigned short>('A'));
    encoding.AddMapping(0x80, static_cast<unsigned short>(0x4100));  // same low byte, other page
    encoding.AddMapping(0x00, static_cast<unsigned short>(0x0000));

    GBuffer out;
    // A80 shows that U+4100 is matched on all 16 bits, not confused with 'A', whose low byte is
    // the same.
    EXPECT_EQ(encoding.ConvertFromUnicode(UTF16Buffer(u"A\u4100"), out), GEncoding::cConvertOK);
    EXPECT_EQ(BytesOf(out), "A\x80");
    // U+0000 is a real mapping to byte 0x00 and is not treated as a missing value, so the status
    // stays OK.
    EXPECT_EQ(encoding.ConvertFromUnicode(UTF16Buffer(std::u16string(1, u'\0')), out), GEncoding::cConvertOK);
    EXPECT_EQ(BytesOf(out), std::string(1, '\0'));
    // A 3-byte source is one unit and a byte that is ignored.
    GBuffer three = UTF16Buffer(u"A");
    three += static_cast<unsigned char>(0x41);
    EXPECT_EQ(encoding.ConvertFromUnicode(three, out), GEncoding::cConvertOK);
    EXPECT_EQ(BytesOf(out), "A");
    // Surrogate halves are looked up one by one.
    EXPECT_EQ(encoding.ConvertFromUnicode(UTF16Buffer(u"\U0001F600A\u0141"), out), GEncoding::cConvertLossy);
    EXPECT_EQ(BytesOf(out), "@@A@");
    // Empty input gives empty output and OK in both directions.
    EXPECT_EQ(encoding.ConvertFromUnicode(GBuffer(), out), GEncoding::cConvertOK);
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_EQ(encoding.ConvertTo(GBuffer(), Unicode(), out), GEncoding::cConvertOK);
    EXPECT_TRUE(out.IsEmpty());
}

// GetGlyphName answers only for a one-byte code. A two-byte code holding 0x0041, or an empty code,
// returns false and clears the name. An unknown name makes GetCharCode empty the code.
TEST_F(GSimpleEncodingTest, GlyphNamesNeedOneByteCodes) {
    GSimpleEncoding encoding(GBuffer("Test"));
    encoding.AddMapping(0x41, GBuffer("A"), static_cast<unsigned short>('A'));
    GBuffer name("stale");
    EXPECT_FALSE(encoding.GetGlyphName(GCharCode(static_cast<unsigned short>(0x0041)), name));
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_FALSE(encoding.GetGlyphName(GCharCode(), name));
    EXPECT_TRUE(encoding.GetGlyphName(GCharCode(static_cast<unsigned char>(0x41)), name));
    EXPECT_EQ(BytesOf(name), "A");
    GCharCode code(static_cast<unsigned char>(1));
    encoding.GetCharCode(GBuffer("B"), code);
    EXPECT_TRUE(code.IsEmpty());
}

// The default character is a byte: one from the upper half is neither sign-extended into UTF-16
// nor cut when encoding.
TEST_F(GSimpleEncodingTest, DefaultCharacterIsUnsigned) {
    // The default character is set to 0xA4 for this test. The unmapped 0xFF must decode to U+00A4,
    // not U+FFA4 as a sign-extended char would give, and é must encode to the whole byte 0xA4.
    DefaultCharacterScope scope(static_cast<char>(0xA4));
    GSimpleEncoding encoding(GBuffer("Test"));
    encoding.AddMapping(0x41, static_cast<unsigned short>('A'));
    GBuffer out;
    EXPECT_EQ(encoding.ConvertTo(ByteBuffer("A\xFF"), Unicode(), out), GEncoding::cConvertLossy);
    EXPECT_EQ(UnitsOf(out), u"A\u00A4");
    EXPECT_EQ(encoding.ConvertFromUnicode(UTF16Buffer(u"\u00E9A"), out), GEncoding::cConvertLossy);
    // The literal is split so that the A is not read as part of the hex escape; "\xA4A" would be a
    // single escape, 0xA4A.
    EXPECT_EQ(BytesOf(out), "\xA4"
                            "A");
}

// One GBuffer is both source and output. The decode grows 4 bytes into 4 UTF-16 units, and the
// encode shrinks them back, so neither call may overwrite input it has not yet read.
TEST_F(GSimpleEncodingTest, SourceAndOutputMayBeOneBuffer) {
    GMacRomanEncoding const* macRoman = GMacRomanEncoding::GetInstance();
    GBuffer text = ByteBuffer("caf\x8E");
    EXPECT_EQ(macRoman->ConvertTo(text, Unicode(), text), GEncoding::cConvertOK);
    EXPECT_EQ(UnitsOf(text), u"caf\u00E9");
    EXPECT_EQ(macRoman->ConvertFromUnicode(text, text), GEncoding::cConvertOK);
    EXPECT_EQ(BytesOf(text), "caf\x8E");
}

// Expected output is built by hand: '@' at 10 for the unmapped 0x02, and "ffi" spliced in at 4000.
// Every unit after 4000 therefore sits two places later than its byte.
TEST_F(GSimpleEncodingTest, LongTextsTakeTheFastAndTheSlowPath) {
    GSimpleEncoding encoding(GBuffer("Test"));
    for (int b = 0x20; b < 0x7F; ++b)
        encoding.AddMapping(static_cast<unsigned char>(b), static_cast<unsigned short>(b));
    GCharCode ffi;
    ffi.SetUnicode(UTF16Buffer(u"ffi"));
    encoding.AddMapping(0x01, ffi);
    std::string bytes(5000, 'x');
    bytes[4000] = '\x01';
    bytes[10] = '\x02';
    GBuffer out;
    EXPECT_EQ(encoding.ConvertTo(ByteBuffer(bytes), Unicode(), out), GEncoding::cConvertLossy);
    std::u16string expected(5000, u'x');
    expected[10] = u'@';
    expected.replace(4000, 1, u"ffi");
    EXPECT_EQ(UnitsOf(out), expected);
}

// Long texts go through block copies and table blocks; they must give what the bytes and units
// give one by one, whatever mix of plain runs, other characters and unmapped ones they hold.
TEST_F(GSimpleEncodingTest, LongTextsMatchCharacterByCharacter) {
    // The five built-in single-byte encodings, each run through the same random text.
    GSimpleEncoding const* encodings[] = {GMacRomanEncoding::GetInstance(), GWinAnsiEncoding::GetInstance(),
                                          GPDFDocEncoding::GetInstance(), GStandardEncoding::GetInstance(),
                                          GMacExpertEncoding::GetInstance()};
    // A fixed seed makes the random texts the same on every run.
    std::mt19937 random(7);
    std::string bytes;
    std::u16string units;
    for (int i = 0; i < 3000; ++i) {
        const bool plain = (i / 40) % 2 == 0;  // stretches of printable ASCII between mixed ones
        bytes += static_cast<char>(plain ? 0x20 + random() % 0x5F : random() % 256);
        // About a third of the non-plain units are drawn from the whole BMP and the rest from
        // below 0x100. Unmapped high units, surrogate halves and Latin-1 characters all appear.
        const unsigned other = random() % 3 == 0 ? random() % 0x10000 : random() % 256;
        units += static_cast<char16_t>(plain ? 0x20 + random() % 0x5F : other);
    }
    for (GSimpleEncoding const* encoding : encodings) {
        SCOPED_TRACE(BytesOf(encoding->GetASCIIDescription()));
        // The text is checked at three lengths taken from its end: all 3000 bytes, the last 47,
        // and the last 1. Long and short inputs are compared against the same one-by-one rule.
        for (std::size_t length : {bytes.size(), std::size_t(47), std::size_t(1)}) {
            const std::string part = bytes.substr(bytes.size() - length);
            std::u16string expected;
            int32_t expectedStatus = GEncoding::cConvertOK;
            for (char c : part) {
                GBuffer one;
                // Expected output is built one byte per call. If any single byte converts lossily,
                // the whole expected status becomes lossy.
                if (encoding->ConvertTo(ByteBuffer(std::string(1, c)), Unicode(), one) != GEncoding::cConvertOK)
                    expectedStatus = GEncoding::cConvertLossy;
                expected += UnitsOf(one);
            }
            GBuffer out;
            EXPECT_EQ(encoding->ConvertTo(ByteBuffer(part), Unicode(), out), expectedStatus);
            EXPECT_EQ(UnitsOf(out), expected);
        }
        std::string expected;
        int32_t expectedStatus = GEncoding::cConvertOK;
        for (char16_t unit : units) {
            GBuffer one;
            // The same rule in the encoding direction: one unit per call, and any lossy unit makes
            // the whole text lossy.
            if (encoding->ConvertFromUnicode(UTF16Buffer(std::u16string(1, unit)), one) != GEncoding::cConvertOK)
                expectedStatus = GEncoding::cConvertLossy;
            expected += BytesOf(one);
        }
        GBuffer out;
        EXPECT_EQ(encoding->ConvertFromUnicode(UTF16Buffer(units), out), expectedStatus);
        EXPECT_EQ(BytesOf(out), expected);
    }
}

// Texts of mapped bytes only, high ones included, decode in whole blocks; a byte that decodes to
// U+FFFF, and a mapping changed after a long text was decoded once, still come out right.
TEST_F(GSimpleEncodingTest, MappedBytesDecodeInBlocksLikeOneByOne) {
    GSimpleEncoding const* encodings[] = {GMacRomanEncoding::GetInstance(), GWinAnsiEncoding::GetInstance(),
                                          GPDFDocEncoding::GetInstance(), GStandardEncoding::GetInstance(),
                                          GMacExpertEncoding::GetInstance()};
    std::mt19937 random(11);
    for (GSimpleEncoding const* encoding : encodings) {
        SCOPED_TRACE(BytesOf(encoding->GetASCIIDescription()));
        // mapped holds only bytes that have a value, so the random text has no unmapped byte and
        // must decode as OK.
        std::vector<int> mapped;
        for (int b = 0; b < 256; ++b)
            if (DecodeByte(*encoding, b) >= 0)
                mapped.push_back(b);
        std::string bytes;
        std::u16string expected;
        for (int i = 0; i < 2000; ++i) {
            const int b = mapped[random() % mapped.size()];
            bytes += static_cast<char>(b);
            expected += static_cast<char16_t>(DecodeByte(*encoding, b));
        }
        GBuffer out;
        EXPECT_EQ(encoding->ConvertTo(ByteBuffer(bytes), Unicode(), out), GEncoding::cConvertOK);
        EXPECT_EQ(UnitsOf(out), expected);
    }

    GSimpleEncoding custom(GBuffer("Test"));
    for (int b = 0; b < 256; ++b)
        custom.AddMapping(static_cast<unsigned char>(b), static_cast<unsigned short>(0x0400 + b));
    custom.AddMapping(0xF0, static_cast<unsigned short>(0xFFFF));
    std::string bytes;
    std::u16string expected;
    for (int i = 0; i < 640; ++i) {
        const int b = static_cast<int>(random() % 256);
        bytes += static_cast<char>(b);
        expected += static_cast<char16_t>(b == 0xF0 ? 0xFFFF : 0x0400 + b);
    }
    GBuffer out;
    EXPECT_EQ(custom.ConvertTo(ByteBuffer(bytes), Unicode(), out), GEncoding::cConvertOK);
    EXPECT_EQ(UnitsOf(out), expected);
    // 0x41 changes from U+0441 to U+00C5 after one long decode. The expected text is patched at
    // each 0x41 before the same bytes are decoded again.
    custom.AddMapping(0x41, static_cast<unsigned short>(0x00C5));
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == 0x41)
            expected[i] = 0x00C5;
    EXPECT_EQ(custom.ConvertTo(ByteBuffer(bytes), Unicode(), out), GEncoding::cConvertOK);
    EXPECT_EQ(UnitsOf(out), expected);
}

} // namespace
