// The string pools: lookup order, languages, registration rows and encoding names.
#include "core/text/GStringPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/base/GException.h"
#include "core/text/encodings/GMacRomanEncoding.h"
#include "core/text/encodings/GShiftJISEncoding.h"
#include "core/text/encodings/GPlatformEncoding.h"
#include "core/text/encodings/GUnicodeEncoding.h"
#include "core/text/encodings/GUTF8Encoding.h"
#include "core/text/encodings/GWinAnsiEncoding.h"
#include "core/text/GLngString.h"
#include "core/text/GStringPoolData.h"
#include "core/text/GStringPoolTable.h"
#include "core/values/GDateTime.h"
#include "support/ExceptionTestText.h"
#include "support/ThreadsTogether.h"

namespace {

// Messages passed to the pool-data trace hook; cleared in SetUp so each test sees only its own.
std::vector<std::string>& Traces() {
    static std::vector<std::string> fTraces;
    return fTraces;
}

// Counts the languages whose files the pool asks for; "frFR" has files and gets a table.
std::vector<std::string>& FileRequests() {
    static std::vector<std::string> fRequests;
    return fRequests;
}

// The readLanguage hook: records each request and creates a table only for frFR, holding id 77;
// for any other language no table appears, so SetLanguage for it fails.
void ReadLanguage(const GString& language) {
    FileRequests().push_back(Text(language));
    if (language == GString("frFR"))
        GStringPool::SetString(GStringPool::GetTable(language), 77, GString("texte fran\xC3\xA7" "ais", GUTF8Encoding::GetInstance()));
}

// Reads "frFR" slowly: its table appears with the first text, the last comes many yields later.
constexpr int cSlowTexts = 300;

// Fills frFR ids 1 to 300 one by one, yielding after each, so another thread may see the table
// before id 300, the last text, is in it.
void ReadLanguageSlowly(const GString& language) {
    if (!(language == GString("frFR")))
        return;
    GStringPoolTable* table = GStringPool::GetTable(language);
    for (int id = 1; id <= cSlowTexts; ++id) {
        GStringPool::SetString(table, id, GString("texte"));
        std::this_thread::yield();
    }
}

class GStringPoolTest : public ::testing::Test {
protected:
    // Rebuilds the pool so each test starts with only the English table.
    void SetUp() override {
        StartFoundationWithPlatformEncodings();
        GStringPool::Finalize();
        GStringPool::Initialize();
        Traces().clear();
        FileRequests().clear();
        // Registration diagnostics go to Traces, so tests can check how many were emitted.
        GStringPoolData::SetTraceHook([](const GString& message) { Traces().push_back(Text(message)); });
    }

    void TearDown() override {
        GStringPoolData::SetTraceHook(nullptr);
        // Default-constructed hooks replace any a test installed before the pool is rebuilt for
        // the next test.
        GStringPool::SetStringFileHooks(GStringPool::StringFileHooks());
        GStringPool::Finalize();
        GStringPool::Initialize();
        GException::Initialize();
    }

    static void InstallFileHook() {
        GStringPool::StringFileHooks hooks;
        hooks.readLanguage = &ReadLanguage;
        GStringPool::SetStringFileHooks(hooks);
    }

    static void Put(const char* language, int id, const char* text) {
        GStringPool::SetString(GStringPool::GetTable(GString(language)), id, GString(text));
    }

    static std::string Lookup(int id) {
        // Starts stale so a failed lookup shows whether the out parameter was cleared.
        GString out("stale");
        const bool found = GStringPool::GetString(id, out);
        EXPECT_EQ(Text(GStringPool::GetString(id)), Text(out));  // the reference form agrees
        return found ? Text(out) : "<none>";
    }

    static std::vector<std::string> Strings(const GTable<GString>& table) {
        std::vector<std::string> out;
        for (const GString& s : table)
            out.push_back(Text(s));
        return out;
    }
};

TEST_F(GStringPoolTest, NothingRegisteredGivesTheEmptyString) {
    EXPECT_TRUE(GStringPool::GetString(5).IsEmpty());
    GString out("stale");
    EXPECT_FALSE(GStringPool::GetString(5, out));
    // A failed lookup empties the out parameter instead of leaving it stale.
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_FALSE(GStringPool::GetString(GString("enUS"), 5, out));
    EXPECT_TRUE(GStringPool::GetString(GString("enUS"), 5).IsEmpty());
}

TEST_F(GStringPoolTest, LookupOrderIsNeutralThenCurrentThenEnglish) {
    Put("enUS", 1, "english 1");
    Put("enUS", 2, "english 2");
    Put("enUS", 3, "english 3");
    Put("deDE", 2, "deutsch 2");
    Put("deDE", 3, "deutsch 3");
    Put("Neutral", 3, "neutral 3");
    struct Case {
        const char* current;
        // Traced: id 3 is in all three tables and Neutral wins; id 2 is in deDE and English and
        // the current one wins; id 1 is only in English; id 4 is nowhere.
        const char* texts[4];  // ids 1 to 4
    } const cases[] = {
        {"enUS", {"english 1", "english 2", "neutral 3", "<none>"}},
        {"deDE", {"english 1", "deutsch 2", "neutral 3", "<none>"}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(GStringPool::SetLanguage(GString(c.current)));
        for (int id = 1; id <= 4; ++id)
            EXPECT_EQ(Lookup(id), c.texts[id - 1]) << c.current << " " << id;
    }
    // A language's own lookup has no fallback.
    GString out;
    EXPECT_FALSE(GStringPool::GetString(GString("deDE"), 1, out));
    // Asking Neutral directly works like any other language.
    EXPECT_EQ(Text(GStringPool::GetString(GString("Neutral"), 3)), "neutral 3");
}

TEST_F(GStringPoolTest, StringListsStopAtTheFirstMissingID) {
    // The list below relies on texts present once GDateTime::Initialize has run: 14 consecutive
    // ids from 2401, "January" first.
    GDateTime::Initialize();
    GTable<GString> months;
    GStringPool::GetStringList(2401, months);
    ASSERT_EQ(months.GetCount(), 14);
    EXPECT_EQ(Text(months[0]), "January");
    EXPECT_EQ(Text(months[13]), "%3:%2:%1");
    // 2401 + 14 = 2415 is the first id after that run with no text, so a list starting there is
    // empty; this overload returns a new table the caller deletes.
    GTable<GString>* none = GStringPool::GetStringList(2415);
    EXPECT_EQ(none->GetCount(), 0);
    delete none;
    Put("enUS", 2147483647, "last");
    // A list starting at the largest int id holds just that one text.
    GStringPool::GetStringList(2147483647, months);
    EXPECT_EQ(Strings(months), std::vector<std::string>{"last"});
}

TEST_F(GStringPoolTest, LanguagesWithoutTablesFallBackToEnglishAndAreLookedForOnce) {
    InstallFileHook();
    EXPECT_TRUE(GStringPool::SetLanguage(GString("enUS")));
    EXPECT_TRUE(FileRequests().empty());  // English has its table from the start
    EXPECT_FALSE(GStringPool::SetLanguage(GString("itIT")));
    EXPECT_EQ(Text(GStringPool::GetLanguage()), "enUS");
    // The second attempt does not ask for the files again: itIT is requested once.
    EXPECT_FALSE(GStringPool::SetLanguage(GString("itIT")));
    EXPECT_EQ(FileRequests(), std::vector<std::string>{"itIT"});

    // The hook builds the frFR table during SetLanguage, which then succeeds.
    EXPECT_TRUE(GStringPool::SetLanguage(GString("frFR")));
    EXPECT_EQ(Text(GStringPool::GetLanguage()), "frFR");
    EXPECT_EQ(Lookup(77), "texte fran\u00e7ais");
    EXPECT_EQ(Strings(GStringPool::GetLanguages()), (std::vector<std::string>{"enUS", "frFR"}));
}

TEST_F(GStringPoolTest, DeletingLanguages) {
    Put("enUS", 1, "english");
    Put("Neutral", 2, "neutral");
    Put("deDE", 1, "deutsch");
    ASSERT_TRUE(GStringPool::SetLanguage(GString("deDE")));
    // English and Neutral stay: the lookups reach them directly.
    GStringPool::DeleteLanguage(GString("enUS"));
    GStringPool::DeleteLanguage(GString("Neutral"));
    EXPECT_EQ(Lookup(2), "neutral");
    EXPECT_EQ(Text(GStringPool::GetLanguage()), "deDE");
    // The current language goes back to English.
    GStringPool::DeleteLanguage(GString("deDE"));
    EXPECT_EQ(Text(GStringPool::GetLanguage()), "enUS");
    EXPECT_EQ(Lookup(1), "english");
    EXPECT_EQ(Strings(GStringPool::GetLanguages()), std::vector<std::string>{"enUS"});
    // Its files are not read again.
    InstallFileHook();
    EXPECT_FALSE(GStringPool::SetLanguage(GString("deDE")));
}

TEST_F(GStringPoolTest, AvailableLanguagesAreComputedOnce) {
    Put("deDE", 1, "x");
    GStringPool::StringFileHooks hooks;
    hooks.availableLanguages = [](GTable<GString>& out) {
        out.AddItem(GString("frFR"));
        out.AddItem(GString("deDE"));
        // frFR is reported twice but listed once.
        out.AddItem(GString("frFR"));
    };
    GStringPool::SetStringFileHooks(hooks);
    EXPECT_EQ(Strings(GStringPool::GetAvailableLanguages()), (std::vector<std::string>{"enUS", "deDE", "frFR"}));
    // A table added after the first call leaves the count at 3.
    Put("esES", 1, "y");
    EXPECT_EQ(GStringPool::GetNumAvailableLanguages(), 3);
}

TEST_F(GStringPoolTest, PreferredLanguageWithoutHookIsEnglish) {
    GTable<GString> available;
    available.AddItem(GString("deDE"));
    GString out;
    // With no hook to choose, the result is enUS even though it is not among the offered
    // languages.
    GStringPool::GetPreferredLanguage(available, out);
    EXPECT_EQ(Text(out), "enUS");
}

TEST_F(GStringPoolTest, TempLanguageForcer) {
    Put("frFR", 1, "un");
    Put("enUS", 1, "one");
    {
        GStringPool::TempLanguageForcer forcer(GString("frFR"));
        EXPECT_TRUE(forcer.WasForced());
        EXPECT_EQ(Lookup(1), "un");
        {
            GStringPool::TempLanguageForcer again(GString("frFR"));
            // Forcing the language that is already current reports false, and leaving its scope
            // keeps frFR, as the next lookup shows.
            EXPECT_FALSE(again.WasForced());
        }
        EXPECT_EQ(Lookup(1), "un");
    }
    // Leaving the outer forcer's scope restores English.
    EXPECT_EQ(Lookup(1), "one");
    GStringPool::TempLanguageForcer unknown(GString("xxXX"));
    EXPECT_FALSE(unknown.WasForced());  // no table: English, as before
}

TEST_F(GStringPoolTest, RegistrationRows) {
    // An id of -1 means the previous id plus one, so the rows land at 10, 11, 12 and 20.
    GStringPoolDataStruct const rows[] = {{10, "ten"}, {-1, "eleven"}, {-1, "twelve"}, {20, "line\none\r\ntwo"}};
    GStringPoolData::AddEnglishTexts(rows, 4);
    EXPECT_EQ(Lookup(10), "ten");
    EXPECT_EQ(Lookup(11), "eleven");
    EXPECT_EQ(Lookup(12), "twelve");
    // Both "\n" and "\r\n" become a single "\r".
    EXPECT_EQ(Lookup(20), "line\rone\rtwo");  // the platform's line ends
    // English rows are stored with the WinAnsi encoding.
    EXPECT_EQ(GStringPool::GetTable(GString("enUS"))->FindStringForID(10)->second, GWinAnsiEncoding::GetInstance());

    // The first registration wins; a text set since (as a string file does) stays.
    GStringPoolDataStruct const again[] = {{10, "TEN"}, {-1, "ELEVEN"}};
    Put("enUS", 11, "from a file");
    GStringPoolData::AddEnglishTexts(again, 2);
    EXPECT_EQ(Lookup(10), "ten");
    EXPECT_EQ(Lookup(11), "from a file");

    GStringPoolDataStruct const first[] = {{-1, "zero"}, {-1, "one"}};
    // A -1 on the first row starts the run at id 0.
    GStringPoolData::AddStringPoolData(GBuffer("deDE"), "MacRomanEncoding", first, 2, false);
    EXPECT_EQ(Text(GStringPool::GetString(GString("deDE"), 0)), "zero");
    EXPECT_EQ(Text(GStringPool::GetString(GString("deDE"), 1)), "one");
    EXPECT_EQ(GStringPool::GetTable(GString("deDE"))->FindStringForID(0)->second, GMacRomanEncoding::GetInstance());

    // Hexadecimal rows: digits decoded, line ends left alone, "\t" and "\n" written as bytes.
    GStringPoolDataStruct const hex[] = {{1, "480a49"}, {2, "415c74425c6e43"}, {3, "4"}};
    // The last argument selects hexadecimal rows.
    GStringPoolData::AddStringPoolData(GBuffer("hxHX"), "WinAnsiEncoding", hex, 3, true);
    EXPECT_EQ(Text(GStringPool::GetString(GString("hxHX"), 1)), "H\nI");
    EXPECT_EQ(Text(GStringPool::GetString(GString("hxHX"), 2)), "A\tB\rC");
    EXPECT_EQ(Text(GStringPool::GetString(GString("hxHX"), 3)), "@");

    // No rows: the table is made all the same.
    GStringPoolData::AddStringPoolData(GBuffer("esES"), "WinAnsiEncoding", nullptr, 0, false);
    EXPECT_EQ(Strings(GStringPool::GetLanguages()).back(), "esES");
    // None of these registrations emitted a trace.
    EXPECT_TRUE(Traces().empty());
}

TEST_F(GStringPoolTest, AnUnknownEncodingNameRegistersNothing) {
    GStringPoolDataStruct const rows[] = {{500, "x"}};
    // GetEncoding does not know this name, so the whole call is dropped: no text, no ruRU table,
    // and one trace.
    GStringPoolData::AddStringPoolData(GBuffer("ruRU"), "KOI8Encoding", rows, 1, false);
    EXPECT_EQ(Lookup(500), "<none>");
    EXPECT_EQ(Strings(GStringPool::GetLanguages()), std::vector<std::string>{"enUS"});
    EXPECT_EQ(Traces().size(), 1u);
}

TEST_F(GStringPoolTest, EncodingNames) {
    struct Case {
        const char* name;
        GEncoding* encoding;
    } const cases[] = {
        {"WinAnsiEncoding", GWinAnsiEncoding::GetInstance()},
        {"MacRomanEncoding", GMacRomanEncoding::GetInstance()},
        {"UnicodeEncoding", GUnicodeEncoding::GetInstance()},
        {"ShiftJISEncoding", GShiftJISEncoding::GetInstance()},
        {"UTF8Encoding", GUTF8Encoding::GetInstance()},
        // What the writer puts in the header of a UTF-8 table, so that it reads back.
        {"UTF-8Encoding", GUTF8Encoding::GetInstance()},
        {"unicodeencoding", nullptr},
        {"WinAnsiEncoding ", nullptr},
        {"", nullptr},
        {"ASCIIEncoding", nullptr},
    };
    // Names match exactly: a case change, a trailing space or an unknown name each give nullptr.
    for (const Case& c : cases)
        EXPECT_EQ(GStringPoolData::GetEncoding(GBuffer(c.name)), c.encoding) << c.name;
    // Guards the ShiftJIS row: were that instance null, the row would pass just as an unknown name
    // does.
    EXPECT_NE(GShiftJISEncoding::GetInstance(), nullptr);
}

TEST_F(GStringPoolTest, MessagesRenderInTheCurrentLanguageWithEnglishFallback) {
    Put("enUS", 40066, "Could not export %1");
    Put("enUS", 40067, "the book");
    Put("enUS", 40068, "Could not open %1");
    Put("deDE", 40066, "Export von %1 fehlgeschlagen");
    Put("deDE", 40067, "dem Buch");
    ASSERT_TRUE(GStringPool::SetLanguage(GString("deDE")));
    GLngString message(40066);
    message.AddStringID(40067);
    // Both the base text and the item come from deDE, the current language.
    EXPECT_EQ(Text(message.GetReadableString()), "Export von dem Buch fehlgeschlagen");
    // No German text for the message: all of it in English, its items too.
    GLngString english(40068);
    english.AddStringID(40067);
    EXPECT_EQ(Text(english.GetReadableString()), "Could not open the book");
    GString out;
    // Asked for deDE explicitly, the same message fails instead of falling back.
    EXPECT_FALSE(GLngString(40068).GetReadableString(GString("deDE"), out));
    GStringPool::SetLanguage(GString("enUS"));
    // Switching to English changes the rendering of the same message object.
    EXPECT_EQ(Text(message.GetReadableString()), "Could not export the book");
}

// Messages are rendered on worker threads while the main thread registers texts.
TEST_F(GStringPoolTest, NeutralIsNoLanguageToChoose) {
    Put("deDE", 1, "deutsch");
    ASSERT_TRUE(GStringPool::SetLanguage(GString("deDE")));
    // Neutral has texts yet can't be chosen, and the failed call leaves English current, not deDE.
    EXPECT_FALSE(GStringPool::SetLanguage(GString("Neutral")));
    EXPECT_EQ(Text(GStringPool::GetLanguage()), "enUS");
    GStringPool::TempLanguageForcer forcer(GString("Neutral"));
    // Forcing Neutral leaves English current as well.
    EXPECT_EQ(Text(GStringPool::GetLanguage()), "enUS");
}

// Threads that ask for a language at once, while its files are being read, all wait for the
// whole table: none finds it missing or half filled.
TEST_F(GStringPoolTest, ThreadsReadingALanguageForTheFirstTimeAllGetItWhole) {
    GStringPool::StringFileHooks hooks;
    hooks.readLanguage = &ReadLanguageSlowly;
    // Twenty rounds, each on a rebuilt pool, so the frFR files are read for the first time in
    // every round.
    for (int round = 0; round < 20; ++round) {
        GStringPool::Finalize();
        GStringPool::Initialize();
        GStringPool::SetStringFileHooks(hooks);
        std::atomic<int> missing{0};
        RunThreadsTogether(4, [&missing](int t) {
            GString out;
            // Even-numbered threads look up frFR directly, odd ones switch to it first; each must
            // find id 300, the last text the slow hook writes.
            const bool found = t % 2 == 0 ? GStringPool::GetString(GString("frFR"), cSlowTexts, out)
                                          : GStringPool::SetLanguage(GString("frFR")) &&
                                                GStringPool::GetString(GString("frFR"), cSlowTexts, out);
            if (!found)
                ++missing;
        });
        EXPECT_EQ(missing, 0) << "round " << round;
    }
}

TEST_F(GStringPoolTest, ConcurrentLookupsAndRegistrations) {
    Put("enUS", 1, "one %1");
    std::atomic<bool> wrong{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Each reader renders id 1 with its own number, so a text swapped or lost while the pool
        // grows shows up as a mismatch.
        threads.emplace_back([&wrong] {
            for (int i = 0; i < 2000; ++i) {
                GLngString message(1);
                message.AddInt32(i);
                GString out;
                message.GetReadableString(out);
                if (Text(out) != "one " + std::to_string(i))
                    wrong = true;
            }
        });
    }
    // Meanwhile the main thread adds 2000 English texts, one row per call.
    for (int id = 1000; id < 3000; ++id) {
        GStringPoolDataStruct const row[] = {{id, "registered"}};
        GStringPoolData::AddEnglishTexts(row, 1);
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(wrong);
    // The last registration is visible once the readers have finished.
    EXPECT_EQ(Lookup(2999), "registered");
}

}  // namespace
