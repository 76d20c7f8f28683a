/*
 * Tests the reading of a preference list: a begin phrase, then quoted group names, each followed
 * by a #BEGINDICT block of quoted key and value pairs, then an end phrase. Read runs text through
 * a GDictBufferReader into a target that already holds a "stale" group. The group counts therefore
 * show that reading empties the target before filling it. The tests check the reader's boolean
 * result against its completeness, custom phrases with text keys, and a missing file. They also
 * check that NUL characters inside values survive a load and a save through GPrefFileModule in
 * each encoding.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/streams/GMemoryInStream.h"
#include "services/preferences/GDictBufferReader.h"
#include "services/preferences/GDictListReader.h"
#include "services/preferences/GPrefFileModule.h"
#include "support/FileFixtures.h"
#include "support/FoundationStartup.h"
#include "support/PrefTestText.h"
#include "support/ScopedTempFolder.h"

using namespace preftest;

namespace {

// The reader's return value, its WasComplete flag, and how many groups the target holds
// afterwards.
struct Outcome {
    bool result;
    bool complete;
    int groups;
};

// Decodes in-memory bytes as UTF-8. For "whole" only "G" is read and the count is 1, not 2, so the
// seeded "stale" group was cleared by ReadDict.
Outcome Read(std::string const& text) {
    GDict<GBuffer, GDict<GBuffer, GString>> target;
    target.Put(B("stale"), GDict<GBuffer, GString>());
    GDictBufferReader<GBuffer, GString> reader(target);
    GBuffer bytes = B(text);
    GMemoryInStream in(bytes);
    const bool result = reader.ReadDict(in, UTF8());
    return {result, reader.WasComplete(), target.GetCount()};
}

class DictListReader : public ::testing::Test {
protected:
    void SetUp() override { StartFoundation(); }
};

}  // namespace

// The reader's own result follows the format's rules; completeness says whether a rewrite
// would lose anything.
TEST_F(DictListReader, ResultAndCompleteness) {
    // One well-formed group "G" with a single entry and CR line ends, reused to build most cases.
    std::string const g = "\"G\"\r#BEGINDICT\r\"k\" \"v\"\r#ENDDICT\r";
    // Result is false only when the begin phrase is missing or a bare word stands where a group
    // name is due. Trailing text, a missing end phrase or a malformed block keep it true but clear
    // completeness. The malformed group "H" (a key with no value) is not counted, so groups stays
    // 1.
    struct Case {
        char const* name;
        std::string text;
        Outcome expected;
    } const cases[] = {
        {"whole", "#BEGINPREFS\r" + g + "#ENDPREFS\r", {true, true, 1}},
        {"blank lines and tabs after the end", "#BEGINPREFS\r" + g + "#ENDPREFS\r\r\t \r", {true, true, 1}},
        {"empty list", "#BEGINPREFS #ENDPREFS", {true, true, 0}},
        {"text after the end", "#BEGINPREFS\r" + g + "#ENDPREFS\rmore", {true, false, 1}},
        {"no end phrase", "#BEGINPREFS\r" + g, {true, false, 1}},
        {"word instead of a name", "#BEGINPREFS\r" + g + "junk\r", {false, false, 1}},
        {"malformed block", "#BEGINPREFS\r" + g + "\"H\"\r#BEGINDICT\r\"k\"\r#ENDDICT\r#ENDPREFS\r", {true, false, 1}},
        {"other begin phrase", "#BEGINDICT\r", {false, false, 0}},
        {"empty", "", {false, false, 0}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome const got = Read(c.text);
        EXPECT_EQ(got.result, c.expected.result);
        EXPECT_EQ(got.complete, c.expected.complete);
        EXPECT_EQ(got.groups, c.expected.groups);
    }
}

// Uses its own begin and end phrases, GString keys and LF line ends. The UTF-8 bytes of é are
// decoded, so lookups by the same text find both the group and the key.
TEST_F(DictListReader, TextKeysAndOwnPhrases) {
    GDict<GString, GDict<GString, GString>> target;
    GDictListReader<GString, GString, GString> reader(target, T("#BEGINCACHE"), T("#ENDCACHE"));
    GBuffer bytes = B("#BEGINCACHE\n\"caf\xC3\xA9\"\n#BEGINDICT\n\"cl\xC3\xA9\" \"v\"\n#ENDDICT\n#ENDCACHE\n");
    GMemoryInStream in(bytes);
    EXPECT_TRUE(reader.ReadDict(in, UTF8()));
    EXPECT_TRUE(reader.WasComplete());
    int slot = 0;
    ASSERT_TRUE(target.GetExistingIndex(T("caf\xC3\xA9"), slot));
    int keySlot = 0;
    EXPECT_TRUE(target.GetValueAt(slot).GetExistingIndex(T("cl\xC3\xA9"), keySlot));
}

// The file does not exist: ReadDict still reports success and completeness, and the stale group is
// removed.
TEST_F(DictListReader, MissingFileEmptiesTheTargetAndSucceeds) {
    ScopedTempFolder folder;
    GDict<GBuffer, GDict<GBuffer, GString>> target;
    target.Put(B("stale"), GDict<GBuffer, GString>());
    GDictBufferReader<GBuffer, GString> reader(target);
    EXPECT_TRUE(reader.ReadDict(P(folder / "none.uprefs"), Unicode()));
    EXPECT_TRUE(reader.WasComplete());
    EXPECT_EQ(target.GetCount(), 0);
}

// A NUL inside a value is read, kept and written back, in every encoding a preference file can
// have: it is a character of the text, so a save that changes the file keeps no backup of it.
TEST_F(DictListReader, NulInsideAValueSurvivesARewrite) {
    static char const cText[] = "#BEGINPREFS\r\"G\"\r#BEGINDICT\r\"k\" \"a\0b\"\r\"n\" \"\0\"\r#ENDDICT\r#ENDPREFS\r";
    // The literal holds embedded NULs, so the length is given explicitly, dropping only the
    // terminator. Built from the pointer alone, it would stop at the first NUL.
    std::string const utf8(cText, sizeof cText - 1);
    struct Case {
        char const* name;
        GEncoding const* encoding;
        std::string bytes;
    } const cases[] = {
        {"UTF-16", Unicode(), UTF16(utf8, true)},
        {"UTF-8", UTF8(), utf8},
        {"UTF-8 with its mark", UTF8(), "\xEF\xBB\xBF" + utf8},
        {"Mac Roman", MacRoman(), utf8},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTempFolder folder;
        std::string const path = folder / "nul.uprefs";
        WriteFile(path, c.bytes);
        {
            GPrefFileModule m(P(path), c.encoding);
            // No pending backup means the NULs did not make the read count as incomplete.
            EXPECT_FALSE(m.IsBackupPending());
            // Expected strings are built with explicit lengths so the NULs are part of the
            // comparison.
            EXPECT_EQ(U8(m.Get(B("G"), B("k"))), std::string("a\0b", 3));
            EXPECT_EQ(U8(m.Get(B("G"), B("n"))), std::string("\0", 1));
            m.Set(B("H"), B("x"), T("y"));
            m.FlushPrefs();
        }
        EXPECT_FALSE(Exists(path + ".bak"));
        GPrefFileModule back(P(path), c.encoding);
        EXPECT_EQ(U8(back.Get(B("G"), B("n"))), std::string("\0", 1));
        EXPECT_EQ(U8(back.Get(B("G"), B("k"))), std::string("a\0b", 3));
    }
}
