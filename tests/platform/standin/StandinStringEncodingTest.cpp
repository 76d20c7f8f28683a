/*
 * Tests StandinStringEncoding, which converts between byte strings in numbered encodings and
 * UTF-16, normalizes text, and keeps a settable system encoding. Decode is all or nothing: on any
 * undecodable byte, cut sequence or unknown encoding it returns false and leaves an empty result.
 * Encode converts a prefix instead: it returns how many UTF-16 units it used and leaves exactly
 * that prefix's bytes, stopping before the first character the target cannot hold. Mac Japanese
 * gets the most cases. Every entry of the generated table must round-trip, multi-unit sequences
 * are encoded longest first, and a user-defined area maps by arithmetic rather than by table.
 */
#include "standin/StandinStringEncoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/encodings/generated/GMacJapaneseTables.h"

namespace {

using SE = StandinStringEncoding;

// The entry's unicode field holds unicodeLength UTF-16 units, and one code may map to more than
// one unit.
std::u16string UnitsOf(GMacJapaneseMapping const& m) {
    return std::u16string(reinterpret_cast<char16_t const*>(m.unicode), m.unicodeLength);
}

// Codes above 0xFF become two bytes, high byte first, and smaller codes one byte. For example
// 0x82A0 gives 82 then A0, while 0x5C gives the single byte 5C.
std::string BytesOf(GMacJapaneseMapping const& m) {
    std::string bytes;
    if (m.code > 0xFF)
        bytes += static_cast<char>(m.code >> 8);
    bytes += static_cast<char>(m.code & 0xFF);
    return bytes;
}

bool Decode(int encoding, std::string const& bytes, std::u16string& units) {
    return SE::Decode(encoding, reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size(), units);
}

std::size_t Encode(int encoding, std::u16string const& units, std::string& bytes) {
    return SE::Encode(encoding, units.data(), units.size(), bytes);
}

TEST(StandinStringEncoding, DecodesWholeTextsOrNothing) {
    struct Case {
        char const* what;
        int encoding;
        std::string bytes;
        bool ok;
        std::u16string units;
    };
    // Failures include a lead byte with no trail byte, a trail byte outside the allowed range and
    // a well-formed but unassigned code. A lone UTF-16 surrogate is passed through rather than
    // rejected.
    const Case cases[] = {
        {"empty", SE::cMacRoman, "", true, u""},
        {"Mac Roman upper half", SE::cMacRoman, "A\x8E\xDB", true, u"A\u00E9\u20AC"},
        {"Mac Japanese hiragana", SE::cMacJapanese, "\x82\xA0", true, u"\u3042"},
        {"Mac Japanese 0x5C is yen, 0x80 backslash", SE::cMacJapanese, "\x5C\x80", true, u"\u00A5\\"},
        {"Mac Japanese trail byte 0x5C", SE::cMacJapanese, "\x83\x5C\x95\x5C\x94\x5C", true, u"\u30BD\u8868\u80FD"},
        {"Mac Japanese lead byte at the end", SE::cMacJapanese, std::string("A\x82"), false, u""},
        {"Mac Japanese lead byte alone", SE::cMacJapanese, "\x82", false, u""},
        {"Mac Japanese trail byte out of range", SE::cMacJapanese, "\x82\x20", false, u""},
        {"Mac Japanese unassigned code", SE::cMacJapanese, "\xFC\xFD", false, u""},
        {"Shift-JIS trail byte 0x5C, 0x5C itself", SE::cShiftJIS, "\x83\x5C\x5C", true, u"\u30BD\\"},
        {"Shift-JIS lead byte at the end", SE::cShiftJIS, "\x83", false, u""},
        {"code page 936", SE::cDOSChineseSimplified, "\xC4\xE3\xBA\xC3", true, u"\u4F60\u597D"},
        {"code page 936 cut", SE::cDOSChineseSimplified, "\xC4\xE3\xBA", false, u""},
        {"GB 18030 four bytes", SE::cGB18030, "\x81\x30\x81\x30", true, u"\u0080"},
        {"UTF-8 pair", SE::cUTF8, "\xF0\x9F\x98\x80", true, u"\U0001F600"},
        {"UTF-8 invalid byte after text", SE::cUTF8, "A\xFF", false, u""},
        {"ASCII upper half", SE::cASCII, "A\x80", false, u""},
        {"UTF-16 lone surrogate", SE::cUnicode, std::string("\x00\xD8", 2), true, u"\xD800"},
        {"UTF-16 odd byte count", SE::cUnicode, "A", false, u""},
        {"unknown number", 12345, "A", false, u""},
    };
    for (Case const& c : cases) {
        // Output starts as stale, so each case checks that Decode replaces it on success and
        // empties it on failure.
        std::u16string units = u"stale";
        EXPECT_EQ(Decode(c.encoding, c.bytes, units), c.ok) << c.what;
        EXPECT_EQ(units, c.units) << c.what;
    }
}

TEST(StandinStringEncoding, EncodingStopsBeforeTheFirstCharacterTheTargetCannotHold) {
    struct Case {
        char const* what;
        int encoding;
        std::u16string units;
        std::size_t converted;
        std::string bytes;
    };
    // Counts are in UTF-16 units, so a surrogate pair adds 2 when the target holds it and stops
    // the count when it does not. For example, A, U+1F600, B in Mac Roman converts only the single
    // unit of A. Lone surrogates stop conversion everywhere except in UTF-16.
    const Case cases[] = {
        {"empty", SE::cMacRoman, u"", 0, ""},
        {"Mac Roman all", SE::cMacRoman, u"A\u00E9", 2, "A\x8E"},
        {"Mac Roman hiragana first", SE::cMacRoman, u"\u3042A", 0, ""},
        {"Mac Roman hiragana second", SE::cMacRoman, u"A\u3042B", 1, "A"},
        {"Mac Roman pair", SE::cMacRoman, u"A\U0001F600B", 1, "A"},
        {"Mac Roman lone surrogate", SE::cMacRoman, u"A\xD800" u"B", 1, "A"},
        {"Mac Roman lead surrogate at the end", SE::cMacRoman, u"AB\xD83D", 2, "AB"},
        {"Mac Japanese", SE::cMacJapanese, u"\u3042\u00A5\\", 3, "\x82\xA0\x5C\x80"},
        {"Mac Japanese pair", SE::cMacJapanese, u"A\U0001F600", 1, "A"},
        {"Mac Japanese Thai", SE::cMacJapanese, u"\u3042\u0E01\u3044", 1, "\x82\xA0"},
        {"Shift-JIS", SE::cShiftJIS, u"\u30BD\\", 2, "\x83\x5C\x5C"},
        {"code page 936", SE::cDOSChineseSimplified, u"\u4F60\u597D\u0E01", 2, "\xC4\xE3\xBA\xC3"},
        {"UTF-8 pair", SE::cUTF8, u"\U0001F600", 2, "\xF0\x9F\x98\x80"},
        {"UTF-8 lone surrogate", SE::cUTF8, u"A\xDC00", 1, "A"},
        {"UTF-16 lone surrogate", SE::cUnicode, u"\xD800", 1, std::string("\x00\xD8", 2)},
        {"unknown number", 12345, u"A", 0, ""},
    };
    for (Case const& c : cases) {
        // Encode overwrites the stale bytes, and each case expects only the bytes of the converted
        // prefix.
        std::string bytes = "stale";
        EXPECT_EQ(Encode(c.encoding, c.units, bytes), c.converted) << c.what;
        EXPECT_EQ(bytes, c.bytes) << c.what;
    }
}

TEST(StandinStringEncoding, LongTextsGrowTheOutput) {
    // Each U+3042 takes three UTF-8 bytes, so 5000 units must grow the output to 15000 bytes, and
    // decoding them must give back the same 5000 units.
    const std::u16string units(5000, u'\u3042');
    std::string bytes;
    ASSERT_EQ(Encode(SE::cUTF8, units, bytes), units.size());
    EXPECT_EQ(bytes.size(), 15000u);
    std::u16string back;
    ASSERT_TRUE(Decode(SE::cUTF8, bytes, back));
    EXPECT_EQ(back, units);
}

TEST(StandinStringEncoding, MacJapaneseRoundTripsEveryTableEntry) {
    std::string allBytes;
    std::u16string allUnits;
    // Each entry must round-trip on its own. Then all entries, joined in table order, must
    // round-trip as one text, so no entry is thrown off by the one before it.
    for (GMacJapaneseMapping const& m : cMacJapaneseToUnicode) {
        const std::string bytes = BytesOf(m);
        const std::u16string units = UnitsOf(m);
        std::u16string decoded;
        ASSERT_TRUE(Decode(SE::cMacJapanese, bytes, decoded)) << std::hex << m.code;
        EXPECT_EQ(decoded, units) << std::hex << m.code;
        std::string encoded;
        EXPECT_EQ(Encode(SE::cMacJapanese, units, encoded), units.size()) << std::hex << m.code;
        EXPECT_EQ(encoded, bytes) << std::hex << m.code;
        allBytes += bytes;
        allUnits += units;
    }
    std::u16string decoded;
    ASSERT_TRUE(Decode(SE::cMacJapanese, allBytes, decoded));
    EXPECT_EQ(decoded, allUnits);
    std::string encoded;
    EXPECT_EQ(Encode(SE::cMacJapanese, allUnits, encoded), allUnits.size());
    EXPECT_EQ(encoded, allBytes);
}

TEST(StandinStringEncoding, MacJapaneseEncodesTheLongestSequence) {
    struct Case {
        char const* what;
        std::u16string units;
        std::size_t converted;
        std::string bytes;
    };
    const Case cases[] = {
        {"ellipsis alone", u"\u2026", 1, "\x81\x63"},
        {"ellipsis with its variant tag", u"\u2026\uF87F", 2, "\xFF"},
        {"ellipsis, then a letter", u"\u2026A", 2, "\x81\x63" "A"},
        {"five units", u"\uF862XIII", 5, "\x85\xAB"},
        {"five units then more", u"\uF862XIIIA", 6, "\x85\xAB" "A"},
        {"three units", u"\uF8600.", 3, "\x85\x91"},
        {"a tag without its sequence", u"A\uF862XI", 1, "A"},
        {"a sequence cut short", u"\uF862XII", 0, ""},
    };
    for (Case const& c : cases) {
        std::string bytes;
        EXPECT_EQ(Encode(SE::cMacJapanese, c.units, bytes), c.converted) << c.what;
        EXPECT_EQ(bytes, c.bytes) << c.what;
    }
}

// The user-defined area F040-FCFC: 188 trail bytes a lead (40-7E, 80-FC), in order onto
// U+E000-U+E98B.
TEST(StandinStringEncoding, MacJapaneseUserDefinedAreaBothWays) {
    struct Case {
        char const* what;
        std::string bytes;
        char16_t unit;
    };
    // The unit is 0xE000 plus 188 × (lead − 0xF0) plus the trail's index, where trails 40–7E count
    // 0–62 and 80–FC count 63–187. So F0 80 gives 63 = 0x3F, which is U+E03F. F1 40 gives 188 =
    // 0xBC, which is U+E0BC. FC FC gives 12 × 188 + 187 = 2443 = 0x98B, which is U+E98B.
    const Case cases[] = {
        {"first", "\xF0\x40", 0xE000},
        {"last before 7F", "\xF0\x7E", 0xE03E},
        {"first after 7F", "\xF0\x80", 0xE03F},
        {"trail 5C", "\xF0\x5C", 0xE01C},
        {"last of the first lead", "\xF0\xFC", 0xE0BB},
        {"first of the second lead", "\xF1\x40", 0xE0BC},
        {"last", "\xFC\xFC", 0xE98B},
    };
    for (Case const& c : cases) {
        std::u16string units;
        ASSERT_TRUE(Decode(SE::cMacJapanese, c.bytes, units)) << c.what;
        EXPECT_EQ(units, std::u16string(1, c.unit)) << c.what;
        std::string bytes;
        EXPECT_EQ(Encode(SE::cMacJapanese, std::u16string(1, c.unit), bytes), 1u) << c.what;
        EXPECT_EQ(bytes, c.bytes) << c.what;
    }
}

TEST(StandinStringEncoding, MacJapaneseUserDefinedAreaRoundTripsWhole) {
    std::string allBytes;
    std::u16string allUnits;
    // expected rises by one for each valid pair, with trail 7F skipped. So 13 leads × 188 trails =
    // 2444 units, which end just past U+E98B at U+E98C.
    char16_t expected = 0xE000;
    for (int lead = 0xF0; lead <= 0xFC; ++lead) {
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F)
                continue;
            const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
            std::u16string units;
            ASSERT_TRUE(Decode(SE::cMacJapanese, bytes, units)) << std::hex << lead << ' ' << trail;
            ASSERT_EQ(units, std::u16string(1, expected)) << std::hex << lead << ' ' << trail;
            std::string encoded;
            EXPECT_EQ(Encode(SE::cMacJapanese, units, encoded), 1u) << std::hex << lead << ' ' << trail;
            EXPECT_EQ(encoded, bytes) << std::hex << lead << ' ' << trail;
            allBytes += bytes;
            allUnits += expected++;
        }
    }
    EXPECT_EQ(expected, 0xE98C);
    // Amid table characters, in one text.
    const std::string text = "A\x82\xA0" + allBytes + "\xFD\x5C";
    // The area is wrapped between ordinary table characters, so one text must switch between table
    // and arithmetic mappings. The trailing FD 5C is two single bytes, U+00A9 then the yen sign
    // that 5C stands for.
    const std::u16string textUnits = u"A\u3042" + allUnits + u"\u00A9\u00A5";
    std::u16string decoded;
    ASSERT_TRUE(Decode(SE::cMacJapanese, text, decoded));
    EXPECT_EQ(decoded, textUnits);
    std::string encoded;
    EXPECT_EQ(Encode(SE::cMacJapanese, textUnits, encoded), textUnits.size());
    EXPECT_EQ(encoded, text);
}

TEST(StandinStringEncoding, MacJapaneseNeighboursOfTheUserDefinedArea) {
    struct Decoding {
        char const* what;
        std::string bytes;
        bool ok;
        std::u16string units;
    };
    // Lead EF and trails 7F, below 40 or above FC fall outside the area and fail to decode. FD and
    // FE are single-byte characters, so FD before 40 decodes as two characters rather than a pair.
    // ED 96, just before the area, decodes to two units.
    const Decoding decodings[] = {
        {"lead EF", "\xEF\x40", false, u""},
        {"lead EF, last trail", "\xEF\xFC", false, u""},
        {"last vertical form before the area", "\xED\x96", true, u"\u30F6\uF87E"},
        {"trail 7F", "\xF0\x7F", false, u""},
        {"trail below 40", "\xF0\x3F", false, u""},
        {"trail FD", "\xFC\xFD", false, u""},
        {"trail FF", "\xF5\xFF", false, u""},
        {"lead at the end", "A\xFC", false, u""},
        {"FD is one byte", "\xFD", true, u"\u00A9"},
        {"FE is one byte", "\xFE", true, u"\u2122"},
        {"FD before a trail byte", "\xFD\x40", true, u"\u00A9@"},
    };
    for (Decoding const& c : decodings) {
        std::u16string units = u"stale";
        EXPECT_EQ(Decode(SE::cMacJapanese, c.bytes, units), c.ok) << c.what;
        EXPECT_EQ(units, c.units) << c.what;
    }
    struct Encoding {
        char const* what;
        std::u16string units;
        std::size_t converted;
        std::string bytes;
    };
    // Only U+E000–U+E98B encode into the area. The units just outside it, and U+F8FF at the end of
    // the private-use block, stop conversion.
    const Encoding encodings[] = {
        {"U+DFFF before the area", u"A\xDFFF", 1, "A"},
        {"U+E98C after the area", u"A\uE98C", 1, "A"},
        {"end of the private-use block", u"\uF8FF", 0, ""},
        {"area then past it", u"\uE98B\uE98C", 1, "\xFC\xFC"},
    };
    for (Encoding const& c : encodings) {
        std::string bytes = "stale";
        EXPECT_EQ(Encode(SE::cMacJapanese, c.units, bytes), c.converted) << c.what;
        EXPECT_EQ(bytes, c.bytes) << c.what;
    }
}

TEST(StandinStringEncoding, NormalisesToFormsCAndKC) {
    struct Case {
        std::u16string text;
        SE::NormalizationForm form;
        std::u16string expected;
    };
    // Form C composes canonically equivalent sequences but keeps compatibility characters such as
    // U+FB01, which form KC replaces. A lone surrogate passes through while the text around it is
    // still composed.
    const Case cases[] = {
        {u"", SE::NormalizationForm::cC, u""},
        {u"e\u0301", SE::NormalizationForm::cC, u"\u00E9"},
        {u"\uFB01", SE::NormalizationForm::cC, u"\uFB01"},
        {u"\uFB01", SE::NormalizationForm::cKC, u"fi"},
        {u"\u30AB\u3099", SE::NormalizationForm::cC, u"\u30AC"},
        {u"\uFF76\uFF9E", SE::NormalizationForm::cKC, u"\u30AC"},
        {u"A\xD800" u"e\u0301", SE::NormalizationForm::cC, u"A\xD800\u00E9"},
        // One character that form KC makes 18.
        {u"\uFDFA", SE::NormalizationForm::cKC,
         u"\u0635\u0644\u0649 \u0627\u0644\u0644\u0647 \u0639\u0644\u064A\u0647 \u0648\u0633\u0644\u0645"},
    };
    for (Case const& c : cases) {
        // Normalize works in place on a copy, and every case expects it to report success.
        std::u16string text = c.text;
        EXPECT_TRUE(SE::Normalize(text, c.form));
        EXPECT_EQ(text, c.expected);
    }
}

TEST(StandinStringEncoding, SystemEncodingIsMacRomanUntilChanged) {
    // The system encoding is global, so the test sets Mac Roman back before it ends. An EXPECT
    // failure does not return early, so the reset still runs.
    EXPECT_EQ(SE::GetSystemEncoding(), SE::cMacRoman);
    SE::SetSystemEncoding(SE::cMacJapanese);
    EXPECT_EQ(SE::GetSystemEncoding(), SE::cMacJapanese);
    SE::SetSystemEncoding(SE::cMacRoman);
}

TEST(StandinStringEncoding, KnowsItsNumbersAndNoOthers) {
    // Each listed constant must be supported, while -1 and an arbitrary unassigned number must not
    // be.
    for (int encoding : {SE::cMacRoman, SE::cMacJapanese, SE::cMacGreek, SE::cMacCyrillic, SE::cMacCentralEurRoman,
                         SE::cMacTurkish, SE::cUnicode, SE::cISOLatin1, SE::cDOSJapanese,
                         SE::cDOSChineseSimplified, SE::cWindowsLatin1, SE::cASCII, SE::cGB18030, SE::cShiftJIS,
                         SE::cUTF8})
        EXPECT_TRUE(SE::IsSupported(encoding)) << encoding;
    EXPECT_FALSE(SE::IsSupported(-1));
    EXPECT_FALSE(SE::IsSupported(12345));
}

}  // namespace
