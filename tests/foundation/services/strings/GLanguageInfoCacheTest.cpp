/*
 * Tests the language-info cache. Each string file added is parsed once into an entry whose ID
 * comes from its header line and whose two script names come from two reserved string ids, and the
 * file's texts also enter the string pool. Lookups by ID or name follow the script chosen with
 * SetLanguageScript. Entries can be read from a UTF-16 cache file given to SetCacheFile, and they
 * are written back to it when the cache ends or when it is replaced as the shared instance. The
 * StringPoolTest fixture supplies WriteFile, Text, TextIn and the temporary folder mTemp.
 */
#include "services/strings/GLanguageInfoCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "support/StringPoolTestSetup.h"
#include "support/ThreadsTogether.h"

namespace {

class GLanguageInfoCacheTest : public StringPoolTest {
protected:
    // Widens ASCII text to UTF-16 little-endian behind a byte order mark by putting a zero byte
    // after each char. For example, "ab" gives FF FE 61 00 62 00.
    static std::string UTF16(const std::string& ascii) {
        std::string out("\xFF\xFE");
        for (char c : ascii) {
            out += c;
            out += '\0';
        }
        return out;
    }
};

TEST_F(GLanguageInfoCacheTest, AFileIsParsedOnce) {
    // The header gives the language ID and encoding. The checks below show that id 921032 becomes
    // the roman-script name and id 921033 the Japanese-script name, while id 5 is an ordinary
    // text.
    const GPathName path = WriteFile("DUZdeDE.lng", "StringTable deDE WinAnsiEncoding\nString 921032, \"Deutsch\"\n"
                                                    "String 921033, \"\x83\x68\"\nString 5, \"f\xFCnf\"\n");
    GLanguageInfoCache cache;
    cache.SetLanguageScript(GLanguageInfoCache::cRomanScript);
    const GLanguageInfo* info = cache.AddLanguageInfo(path);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(Text(info->GetLanguageID()), "deDE");
    EXPECT_EQ(Text(info->GetLanguageNameRomanScript()), "Deutsch");
    EXPECT_EQ(Text(info->GetLanguageNameJapaneseScript()), "\u0192h");  // as WinAnsi reads it
    EXPECT_EQ(TextIn("deDE", 5), "f\u00fcnf");  // the file's texts entered the pool

    // With the file deleted, a second parse could not succeed, so getting the same pointer back
    // shows the entry is answered from the cache.
    std::remove((mTemp / "DUZdeDE.lng").c_str());
    EXPECT_EQ(cache.AddLanguageInfo(path), info);  // not parsed again
    EXPECT_EQ(cache.GetCount(), 1);
    // The name lookup matches the roman-script name because the roman script was chosen above.
    EXPECT_EQ(cache.GetLanguageInfoFromID(GString("deDE")), info);
    EXPECT_EQ(cache.GetLanguageInfoFromName(GString("Deutsch")), info);
    // An ID that no file supplied gives null, not a fallback entry.
    EXPECT_EQ(cache.GetLanguageInfoFromID(GString("frFR")), nullptr);
}

// Threads adding the same files in different orders while others look them up: one entry per
// file, the same for every thread, and lookups see only whole entries.
TEST_F(GLanguageInfoCacheTest, ThreadsAddingAndLookingUpShareOneEntryPerFile) {
    // Each of the six files names its language "<id> name", so a reader can tell whether an entry
    // it sees is complete.
    const char* const languages[] = {"deDE", "frFR", "itIT", "esES", "nlNL", "svSE"};
    std::vector<GPathName> paths;
    for (const char* language : languages)
        paths.push_back(WriteFile(std::string("DUZ") + language + ".lng",
                                  std::string("StringTable ") + language + " WinAnsiEncoding\nString 921032, \"" +
                                      language + " name\"\n"));
    GLanguageInfoCache cache;
    cache.SetLanguageScript(GLanguageInfoCache::cRomanScript);
    std::atomic<bool> wrong{false};
    std::vector<std::vector<const GLanguageInfo*>> seen(2);
    // Threads 0 and 1 add all six files, thread 0 forwards and thread 1 backwards. Threads 2 and 3
    // look every language up by name and by ID, 200 times over.
    RunThreadsTogether(4, [&](int t) {
        if (t < 2) {
            for (size_t i = 0; i < paths.size(); ++i)
                seen[size_t(t)].push_back(cache.AddLanguageInfo(paths[t == 0 ? i : paths.size() - 1 - i]));
            // Thread 1 added the files in reverse, so reversing its results puts them in thread
            // 0's order for the final comparison.
            if (t == 1)
                std::reverse(seen[1].begin(), seen[1].end());
            return;
        }
        for (int round = 0; round < 200; ++round) {
            for (const char* language : languages) {
                GString name;
                cache.GetLanguageName(GString(language), name);
                const GLanguageInfo* info = cache.GetLanguageInfoFromID(GString(language));
                // A null entry only means the file is not added yet. A non-null entry with the
                // wrong name would mean a partly built entry was visible.
                if (info != nullptr && Text(info->GetLanguageNameRomanScript()) != std::string(language) + " name")
                    wrong = true;
            }
        }
    });
    EXPECT_FALSE(wrong);
    // Equal vectors mean both adders got the same pointer for every file, and a count of 6 means
    // no file gained a second entry.
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(cache.GetCount(), 6);
}

// No script is chosen here, and the file has no reserved name ids: the ID still comes from the
// header, and both names are empty.
TEST_F(GLanguageInfoCacheTest, AFileWithoutNamesGivesEmptyNames) {
    GLanguageInfoCache cache;
    const GLanguageInfo* info = cache.AddLanguageInfo(WriteFile("DUZfrFR.lng", "StringTable frFR WinAnsiEncoding\nString 1, \"un\"\n"));
    EXPECT_EQ(Text(info->GetLanguageID()), "frFR");
    EXPECT_TRUE(info->GetLanguageNameRomanScript().IsEmpty());
    EXPECT_TRUE(info->GetLanguageNameJapaneseScript().IsEmpty());
}

TEST_F(GLanguageInfoCacheTest, NamesAndCodes) {
    GLanguageInfoCache cache;
    cache.SetLanguageScript(GLanguageInfoCache::cRomanScript);
    // The enUS ID resolves to "English" in both scripts without any file, while an unknown ID
    // gives an empty name.
    EXPECT_EQ(Text(cache.GetLanguageNameRomanScript(GString("enUS"))), "English");  // registered
    EXPECT_EQ(Text(cache.GetLanguageNameJapaneseScript(GString("enUS"))), "English");
    EXPECT_EQ(Text(cache.GetLanguageNameRomanScript(GString("xxXX"))), "");

    // Name-to-ID lookups under each script. With the out-of-range script value 7, "English" maps
    // to no ID and an empty name maps to enUS.
    struct Case {
        GLanguageInfoCache::LanguageScript script;
        const char* name;
        const char* id;
    } const cases[] = {
        {GLanguageInfoCache::cRomanScript, "English", "enUS"},
        {GLanguageInfoCache::cJapaneseScript, "English", "enUS"},
        {GLanguageInfoCache::cRomanScript, "Klingon", ""},
        {GLanguageInfoCache::cRomanScript, "", ""},
        {static_cast<GLanguageInfoCache::LanguageScript>(7), "", "enUS"},
        {static_cast<GLanguageInfoCache::LanguageScript>(7), "English", ""},
    };
    for (const Case& c : cases) {
        cache.SetLanguageScript(c.script);
        // Starting from "stale" shows that GetLanguageID overwrites its output in every case, with
        // an empty string when nothing matches.
        GString out("stale");
        cache.GetLanguageID(GString(c.name), out);
        EXPECT_EQ(Text(out), c.id) << c.name << " " << c.script;
    }

    // Once a file supplies a Japanese-script name, both GetLanguageName and GetLanguageID answer
    // in whichever script is current.
    cache.AddLanguageInfo(WriteFile("DUZdeDE.lng", "StringTable deDE WinAnsiEncoding\nString 921032, \"Deutsch\"\nString 921033, \"Doitsu\"\n"));
    GString out;
    cache.SetLanguageScript(GLanguageInfoCache::cJapaneseScript);
    cache.GetLanguageName(GString("deDE"), out);
    EXPECT_EQ(Text(out), "Doitsu");
    cache.GetLanguageID(GString("Doitsu"), out);
    EXPECT_EQ(Text(out), "deDE");
    cache.SetLanguageScript(GLanguageInfoCache::cRomanScript);
    cache.GetLanguageName(GString("deDE"), out);
    EXPECT_EQ(Text(out), "Deutsch");
    cache.GetLanguageName(GString("enUS"), out);
    EXPECT_EQ(Text(out), "English");
}

TEST_F(GLanguageInfoCacheTest, CacheFileBlocks) {
    // Blocks are CR-separated quoted key/value pairs between #BEGINDICT and an end word. deDE and
    // esES are kept, frFR is skipped for lacking a Japanese name, and the junk line ends reading,
    // so itIT is never loaded.
    const std::string text =
        "#BEGINDICT\r\"PathName\" \"Disk:Strings:DUZdeDE.lng\"\r\"LanguageID\" \"deDE\"\r"
        "\"LanguageNameRomanScript\" \"Deutsch\"\r\"LanguageNameJapaneseScript\" \"Doitsu\"\r#ENDDICT\r"
        // No Japanese name: skipped.
        "#BEGINDICT\r\"PathName\" \"Disk:Strings:DUZfrFR.lng\"\r\"LanguageID\" \"frFR\"\r"
        "\"LanguageNameRomanScript\" \"Francais\"\r#ENDDICT\r"
        // Ended by another word starting with "#": accepted.
        "#BEGINDICT\r\"PathName\" \"Disk:Strings:DUZesES.lng\"\r\"LanguageID\" \"esES\"\r"
        "\"LanguageNameRomanScript\" \"Espanol\"\r\"LanguageNameJapaneseScript\" \"Supein\"\r#END\r"
        // Not a block: reading stops.
        "junk\r"
        "#BEGINDICT\r\"PathName\" \"Disk:Strings:DUZitIT.lng\"\r\"LanguageID\" \"itIT\"\r"
        "\"LanguageNameRomanScript\" \"Italiano\"\r\"LanguageNameJapaneseScript\" \"Itaria\"\r#ENDDICT\r";
    const GPathName cacheFile = WriteFile("languages.cache", UTF16(text));
    {
        GLanguageInfoCache cache;
        cache.SetCacheFile(cacheFile);
        ASSERT_EQ(cache.GetCount(), 2);
        EXPECT_NE(cache.GetLanguageInfoFromID(GString("deDE")), nullptr);
        EXPECT_EQ(cache.GetLanguageInfoFromID(GString("frFR")), nullptr);
        EXPECT_NE(cache.GetLanguageInfoFromID(GString("esES")), nullptr);
        cache.AddLanguageInfo(WriteFile("DUZjaJP.lng", "StringTable jaJP WinAnsiEncoding\nString 921032, \"Japanese\"\n"));
    }  // written back when the cache ends
    GLanguageInfoCache again;
    again.SetCacheFile(cacheFile);
    // The rewritten file holds the two kept entries plus jaJP, while the skipped block and the
    // unread one are not carried over.
    ASSERT_EQ(again.GetCount(), 3);
    const GLanguageInfo* japanese = again.GetLanguageInfoFromID(GString("jaJP"));
    ASSERT_NE(japanese, nullptr);
    EXPECT_EQ(Text(japanese->GetLanguageNameRomanScript()), "Japanese");
    // The stored path of the added file reads back as the real file path in cross-platform form.
    EXPECT_EQ(Text(japanese->GetPathName().GetCrossPlatformString()), mTemp / "DUZjaJP.lng");
    EXPECT_EQ(Text(again.GetLanguageInfoFromID(GString("deDE"))->GetLanguageNameJapaneseScript()), "Doitsu");
}

TEST_F(GLanguageInfoCacheTest, TheInstanceWritesItsCacheWhenReplaced) {
    // The test never deletes this cache. Replacing the instance with null is what must write the
    // cache file, as the count of 1 in the reread cache shows.
    auto* cache = new GLanguageInfoCache;
    cache->SetCacheFile(Folder() / GPathName("languages.cache"));
    cache->AddLanguageInfo(WriteFile("DUZdeDE.lng", "StringTable deDE WinAnsiEncoding\n"));
    GLanguageInfoCache::SetInstance(cache);
    EXPECT_EQ(GLanguageInfoCache::GetInstance(), cache);
    GLanguageInfoCache::SetInstance(nullptr);
    GLanguageInfoCache reread;
    reread.SetCacheFile(Folder() / GPathName("languages.cache"));
    EXPECT_EQ(reread.GetCount(), 1);
}

}  // namespace
