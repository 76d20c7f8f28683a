/*
 * Tests the actor registry, which keeps one record per actor in a preference file, each under its
 * own key in one group, plus a list of allowed origins in another group. The ActorRegistry fixture
 * runs each test as a SandboxedUser and knows the registry file's path. Its helpers write records
 * straight into the file and read back keys and entries through GPrefSharedFileModule, so tests
 * can build states the registry itself would not write and check what it stored. Most steps build
 * a new GPPActorRegistry, so each step sees the file as the step before left it. The last two
 * tests fork writers with ForkedChild under a Watchdog to check that concurrent or killed writes
 * lose nothing and never leave a cut file.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/values/GDateTime.h"
#include "foundation/services/locks/LockTestSupport.h"
#include "printerprocessor/actors/ActorTestSupport.h"
#include "services/locks/GLockByFile.h"
#include "services/preferences/GPrefFileIO.h"
#include "support/FileFixtures.h"
#include "support/ForkedChild.h"
#include "support/Watchdog.h"

using namespace actortest;

namespace {

// Every actor record lives under this group; the raw helpers and the literal registry text in the
// unreadable-file test use the same name.
const char* const cGroup = "PrinterProcessorRegistry";

// Fills every field from the tag, so records made with different tags differ in each text field,
// and sets all three flags against the defaults a new GPPSettings has (false, false, true), so a
// field that was never written back can be spotted.
GPPSettings SampleSettings(std::string const& tag) {
    GPPSettings settings;
    settings.ApplicationPath = P("/Applications/" + tag + ".app");
    settings.ContextFilePath = P("/ctx/" + tag + ".ctx");
    settings.PDFSettings = T("PDF " + tag);
    settings.TrovelorName = T("Trovelor " + tag);
    settings.TrovelorIconPath = P("/icons/" + tag + ".png");
    settings.IsVirtualPrinter = true;
    settings.IsPlugin = true;
    settings.IsActive = false;
    return settings;
}

// Keeps GetActorList's order and turns each name into UTF-8 so it can be compared with std::string
// literals; its return value is ignored, so a failed read gives an empty vector.
std::vector<std::string> Names(GPPActorRegistry const& registry) {
    GTable<GString> names;
    registry.GetActorList(names);
    std::vector<std::string> out;
    for (GString const& name : names)
        out.push_back(U8(name));
    return out;
}

std::string TrovelorOf(std::string const& name) {
    GPPSettings settings;
    if (!GPPActorRegistry().GetActor(T(name), settings))
        return "<none>";
    return U8(settings.TrovelorName);
}

// Runs each test as a SandboxedUser, whose RegistryFile() is the file the registry under test
// uses.
class ActorRegistry : public SandboxedUser {
protected:
    GPathName Path() const { return P(RegistryFile()); }

    // Records written straight into the file, as another writer may have left them.
    void WriteRecords(std::vector<std::pair<std::string, GString>> const& records) {
        // No registry has been built yet when this runs, so the folder it would make is made here
        // before the module writes the file.
        std::filesystem::create_directories(std::filesystem::path(RegistryFile()).parent_path());
        // Records go in as plain text under raw keys, so a test can plant duplicates, unnamed,
        // odd-keyed or unparsable records that Register never writes.
        GPrefSharedFileModule module(Path(), Unicode());
        for (auto const& [key, text] : records)
            module.Set(B(cGroup), B(key), text);
        // One flush for the whole batch, so the registry reads every planted record from a single
        // write.
        module.FlushPrefs();
    }
    // The keys in the order the registry tries them.
    std::vector<std::string> Keys() const {
        GPrefSharedFileModule module(Path(), Unicode());
        GTable<GBuffer> keys;
        module.GetGroupPreferences(B(cGroup), keys);
        std::vector<std::string> out;
        for (GBuffer const& key : keys)
            out.push_back(S(key));
        return out;
    }
    // The record's stored text before any parsing, used to check that writes of other records keep
    // a broken one byte for byte.
    GString RawRecord(std::string const& key) const {
        return GPrefSharedFileModule(Path(), Unicode()).Get(B(cGroup), B(key));
    }
    // Parses the record as a dictionary; "<unparsed>" tells an unreadable record apart from
    // "<absent>", a readable record that lacks the entry, and neither matches a real value in
    // these tests.
    std::string RecordEntry(std::string const& key, std::string const& entry) const {
        GDict<GBuffer, GString> record;
        if (!record.FromString(RawRecord(key)))
            return "<unparsed>";
        int slot = 0;
        // GetExistingIndex fills slot only when the entry exists, so GetValueAt is reached only
        // with a valid slot.
        return record.GetExistingIndex(B(entry), slot) ? U8(record.GetValueAt(slot)) : "<absent>";
    }
};

// Building the registry makes the folder but not the file; the first Register writes a UTF-16
// little-endian file, which starts with the FF FE byte order mark, with CR line ends, one 32-digit
// lowercase hex key and all nine entries.
TEST_F(ActorRegistry, AMissingFolderIsMadeAndTheFileIsWrittenThereOnTheFirstWrite) {
    GPPActorRegistry registry;
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(RegistryFile()).parent_path()));
    EXPECT_FALSE(Exists(RegistryFile()));
    // The path the registry reports must be the one the fixture uses, or every raw check below
    // would look at the wrong file.
    EXPECT_EQ(U8(GPPActorRegistry::GetRegistryPath().GetNativePathString()), RegistryFile());

    ASSERT_TRUE(registry.Register(T("Actor"), SampleSettings("a")));
    const std::string bytes = ReadFile(RegistryFile());
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE", 2));
    EXPECT_EQ(bytes.find('\n'), std::string::npos) << "lines end with CR";
    const std::vector<std::string> keys = Keys();
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].size(), 32u);
    EXPECT_EQ(keys[0].find_first_not_of("0123456789abcdef"), std::string::npos) << keys[0];
    for (char const* entry : {"ActorName", "ApplicationPath", "ContextFilePath", "PDFSettings", "TrovelorName",
                              "TrovelorIconPath", "IsVirtualPrinter", "IsPlugin", "IsActive"})
        EXPECT_NE(RecordEntry(keys[0], entry), "<absent>") << entry;
    // A false flag is stored as the text "false", not left out.
    EXPECT_EQ(RecordEntry(keys[0], "IsActive"), "false");
}

// The first pass has no file; the second has a file with no groups. In both, every lookup and
// every change fails, and the failed changes neither create nor delete the file.
TEST_F(ActorRegistry, AnEmptyOrMissingRegistryFindsNothingAndWritesNothing) {
    for (bool fileExists : {false, true}) {
        if (fileExists) {
            std::filesystem::create_directories(std::filesystem::path(RegistryFile()).parent_path());
            WriteFile(RegistryFile(), UTF16("#BEGINPREFS\r#ENDPREFS\r", true));
        }
        GPPActorRegistry registry;
        GTable<GString> names;
        // A stale item in the output shows that GetActorList clears the table even when it returns
        // false.
        names.AddItem(T("stale"));
        EXPECT_FALSE(registry.GetActorList(names));
        EXPECT_EQ(names.GetCount(), 0);
        GPPSettings settings;
        GString name;
        EXPECT_FALSE(registry.GetActor(T("Actor"), settings));
        EXPECT_FALSE(registry.GetActorByID(T("guid"), name, settings));
        EXPECT_FALSE(registry.Update(T("Actor"), settings));
        EXPECT_FALSE(registry.UnRegister(T("Actor")));
        GTable<GString> origins;
        registry.GetAllowedOrigins(origins);
        EXPECT_EQ(origins.GetCount(), 0);
        EXPECT_EQ(Exists(RegistryFile()), fileExists);
    }
}

// Whether the object holds the registry: an unreadable file reads as empty too, but says so.
TEST_F(ActorRegistry, AFileThatCannotBeReadAsARegistryIsToldFromAnEmptyOne) {
    // A complete registry whose group is empty; the short case cuts this text in half, leaving an
    // unfinished group.
    std::string const whole = UTF16("#BEGINPREFS\r\"PrinterProcessorRegistry\"\r#BEGINDICT\r#ENDDICT\r#ENDPREFS\r", true);
    // read is what WasRead must say: a missing file, an empty file and an empty group all count as
    // read, while a cut or foreign file does not, even though all five find no actor.
    struct Case {
        char const* what;
        bool exists;
        std::string bytes;
        bool read;
    } const cases[] = {
        {"no file", false, "", true},
        {"an empty file", true, "", true},
        {"an empty registry", true, whole, true},
        {"cut short", true, whole.substr(0, whole.size() / 2), false},
        {"not in the preference format", true, UTF16("just some text\r", true), false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(RegistryFile());
        if (c.exists) {
            std::filesystem::create_directories(std::filesystem::path(RegistryFile()).parent_path());
            WriteFile(RegistryFile(), c.bytes);
        }
        // A new object per case, so WasRead reflects the file just written and nothing carried
        // over from an earlier case.
        EXPECT_EQ(c.read, GPPActorRegistry().WasRead());
    }
    // Too large to be one: not read at all.
    WriteFile(RegistryFile(), whole);
    // Grows the file to 100 << 20 = 104857600 bytes with zero fill; its start is still a valid
    // registry, so only the size can make the read fail.
    std::filesystem::resize_file(RegistryFile(), 100LL << 20);
    EXPECT_FALSE(GPPActorRegistry().WasRead());
}

// Round-trips every field through a new object, using non-ASCII, blanks, quotes, a backslash and
// brackets, which are the characters most likely to upset the file's quoting.
TEST_F(ActorRegistry, EveryFieldComesBackFromAFreshRegistry) {
    GPPSettings written;
    written.ApplicationPath = P(mTemp / "Program Files/Zürich Ünïcødé/日本語 App.app");
    written.ContextFilePath = P("/Volumes/Disk With Spaces/Ordner ä/context file.ctx");
    written.PDFSettings = T("High \"Quality\" Print \\ [PDF/X-4] — 2024");
    written.TrovelorName = T("Trövelör «One» 東京");
    written.TrovelorIconPath = P("/icons/an icon ✓.icns");
    struct Flags {
        bool virtualPrinter, plugin, active;
    };
    // Across the four combinations each flag is true at least once and false at least once, so a
    // flag stuck at one value fails.
    const Flags flags[] = {{false, false, true}, {true, false, false}, {false, true, true}, {true, true, false}};
    int n = 0;
    for (Flags const& f : flags) {
        written.IsVirtualPrinter = f.virtualPrinter;
        written.IsPlugin = f.plugin;
        written.IsActive = f.active;
        // Names "Actor Ünï 0" to "Actor Ünï 3": four separate records, which the count at the end
        // checks.
        const GString name = T("Actor Ünï " + std::to_string(n++));
        ASSERT_TRUE(GPPActorRegistry().Register(name, written));

        GPPSettings read;
        // Preset to the opposite of the written value, so a pass shows that IsActive came from the
        // file and was not left over.
        read.IsActive = !f.active;
        ASSERT_TRUE(GPPActorRegistry().GetActor(name, read));
        EXPECT_EQ(read.ApplicationPath, written.ApplicationPath);
        // The three paths are compared through their cross-platform strings, which also shows a
        // path survives the text form it is stored in.
        EXPECT_EQ(U8(read.ApplicationPath.GetCrossPlatformString()), U8(written.ApplicationPath.GetCrossPlatformString()));
        EXPECT_EQ(U8(read.ContextFilePath.GetCrossPlatformString()), U8(written.ContextFilePath.GetCrossPlatformString()));
        EXPECT_EQ(U8(read.TrovelorIconPath.GetCrossPlatformString()), U8(written.TrovelorIconPath.GetCrossPlatformString()));
        EXPECT_EQ(U8(read.PDFSettings), U8(written.PDFSettings));
        EXPECT_EQ(U8(read.TrovelorName), U8(written.TrovelorName));
        EXPECT_EQ(read.IsVirtualPrinter, f.virtualPrinter);
        EXPECT_EQ(read.IsPlugin, f.plugin);
        EXPECT_EQ(read.IsActive, f.active);
    }
    EXPECT_EQ(Names(GPPActorRegistry()).size(), 4u);
}

TEST_F(ActorRegistry, ANewSettingsObjectIsActiveWithNothingElseSet) {
    const GPPSettings settings;
    EXPECT_TRUE(settings.ApplicationPath.IsEmpty());
    EXPECT_TRUE(settings.ContextFilePath.IsEmpty());
    EXPECT_TRUE(settings.TrovelorIconPath.IsEmpty());
    EXPECT_TRUE(settings.PDFSettings.IsEmpty());
    EXPECT_TRUE(settings.TrovelorName.IsEmpty());
    EXPECT_FALSE(settings.IsVirtualPrinter);
    EXPECT_FALSE(settings.IsPlugin);
    EXPECT_TRUE(settings.IsActive);
}

// Only the exact text "true" sets a flag; a record without "IsActive" is active.
TEST_F(ActorRegistry, OnlyTrueInLowerCaseSetsAFlag) {
    struct Case {
        char const* text;  // null: the entry is absent
        bool flag;
        bool active;
    };
    // Each case's text goes into all three flag entries; for example "True" leaves both flags
    // false and also makes the record inactive, because IsActive is present but not exactly
    // "true". The null case writes no flag entries at all.
    const Case cases[] = {
        {"true", true, true},    {"True", false, false}, {"TRUE", false, false}, {"1", false, false},
        {"yes", false, false},   {"", false, false},     {"true ", false, false}, {"false", false, false},
        {nullptr, false, true},
    };
    std::vector<std::pair<std::string, GString>> records;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Record i is named "case<i>" and stored under key "key<i>", so each case is looked up by
        // its own name.
        std::vector<std::pair<std::string, std::string>> entries = {{"ActorName", "case" + std::to_string(i)}};
        if (cases[i].text != nullptr)
            for (char const* flag : {"IsVirtualPrinter", "IsPlugin", "IsActive"})
                entries.emplace_back(flag, cases[i].text);
        records.emplace_back("key" + std::to_string(i), RecordText(entries));
    }
    WriteRecords(records);
    GPPActorRegistry registry;
    for (size_t i = 0; i < std::size(cases); ++i) {
        GPPSettings settings;
        // Preset to the opposite of the expected value, so IsActive must really be set by the
        // read.
        settings.IsActive = !cases[i].active;
        ASSERT_TRUE(registry.GetActor(T("case" + std::to_string(i)), settings)) << i;
        // With no flag entries the caller's flags are left as they were, so only IsActive is
        // checked for the null case.
        if (cases[i].text != nullptr) {
            EXPECT_EQ(settings.IsVirtualPrinter, cases[i].flag) << cases[i].text;
            EXPECT_EQ(settings.IsPlugin, cases[i].flag) << cases[i].text;
        }
        EXPECT_EQ(settings.IsActive, cases[i].active) << (cases[i].text ? cases[i].text : "<absent>");
    }
}

// Entries a record lacks leave the caller's fields as they were (IsActive excepted).
TEST_F(ActorRegistry, ARecordWithOnlyAPathLeavesTheOtherFieldsAsTheyWere) {
    // A record with only its name and one path entry, written straight into the file.
    WriteRecords({{"k", RecordText({{"ActorName", "Sparse"}, {"ContextFilePath", "/ctx/s.ctx"}})}});
    // The caller's fields come from SampleSettings("caller"), so any value the read did not
    // overwrite can be recognised; IsActive starts false here.
    GPPSettings settings = SampleSettings("caller");
    ASSERT_TRUE(GPPActorRegistry().GetActor(T("Sparse"), settings));
    EXPECT_EQ(U8(settings.ContextFilePath.GetCrossPlatformString()), "/ctx/s.ctx");
    EXPECT_EQ(U8(settings.ApplicationPath.GetCrossPlatformString()), "/Applications/caller.app");
    EXPECT_EQ(U8(settings.TrovelorName), "Trovelor caller");
    EXPECT_TRUE(settings.IsVirtualPrinter);
    // IsActive started false, so true shows that a record without an IsActive entry reads as
    // active.
    EXPECT_TRUE(settings.IsActive);
}

// Two records of one name: every operation acts on the first in the registry's key order only.
TEST_F(ActorRegistry, OfTwoRecordsWithOneNameOnlyTheFirstIsReadRewrittenOrRemoved) {
    // Which of the two keys comes first depends on the module's key order, so the test takes it
    // from Keys() instead of assuming the order they were written in.
    WriteRecords({{"0123456789abcdef0123456789abcdef", RecordText({{"ActorName", "Dup"}, {"TrovelorName", "A"}})},
                  {"fedcba9876543210fedcba9876543210", RecordText({{"ActorName", "Dup"}, {"TrovelorName", "B"}})}});
    std::vector<std::string> keys = Keys();
    ASSERT_EQ(keys.size(), 2u);
    const std::string first = RecordEntry(keys[0], "TrovelorName");
    const std::string second = RecordEntry(keys[1], "TrovelorName");
    // Both records are listed, but a lookup by the name finds only the first one.
    EXPECT_EQ(Names(GPPActorRegistry()), (std::vector<std::string>{"Dup", "Dup"}));
    EXPECT_EQ(TrovelorOf("Dup"), first);

    GPPSettings settings;
    settings.TrovelorName = T("Updated");
    ASSERT_TRUE(GPPActorRegistry().Update(T("Dup"), settings));
    // Update rewrites the first record in key order and leaves the second untouched.
    EXPECT_EQ(RecordEntry(keys[0], "TrovelorName"), "Updated");
    EXPECT_EQ(RecordEntry(keys[1], "TrovelorName"), second);

    // Read again, so UnRegister is judged against the key order after the rewrite.
    keys = Keys();
    const std::string firstKey = keys[0];
    const std::string remaining = RecordEntry(keys[1], "TrovelorName");
    ASSERT_TRUE(GPPActorRegistry().UnRegister(T("Dup")));
    // Only the other key remains, so exactly one record was removed.
    EXPECT_EQ(Keys(), (std::vector<std::string>{keys[1]}));
    EXPECT_EQ(TrovelorOf("Dup"), remaining);

    // Registering a name again gives a second record, it does not replace the first.
    ASSERT_TRUE(GPPActorRegistry().Register(T("Dup"), settings));
    EXPECT_EQ(Keys().size(), 2u);
}

// A record without "ActorName" is listed under its key read as UTF-16 text, and that name leads
// back to it; so does a key that is not 32 hexadecimal digits, an odd-length one included.
TEST_F(ActorRegistry, ARecordWithoutANameIsFoundUnderTheNameItsKeyMakes) {
    // A key of 32 hex digits, odd-length keys of three bytes and of one byte, and a key with
    // blanks; each must give a usable name.
    const std::string keys[] = {"0123456789abcdef0123456789abcdef", "odd", "x", "legacy key with blanks"};
    for (std::string const& key : keys) {
        SCOPED_TRACE(key);
        std::filesystem::remove(RegistryFile());
        WriteRecords({{key, RecordText({{"TrovelorName", "keyed"}})},
                      {"other", RecordText({{"ActorName", "Other"}, {"TrovelorName", "other"}})}});
        GTable<GString> names;
        ASSERT_TRUE(GPPActorRegistry().GetActorList(names));
        ASSERT_EQ(names.GetCount(), 2);
        // Picks whichever listed name is not "Other", because the listing order follows the key
        // order.
        const GString name = U8(names[0]) == "Other" ? names[1] : names[0];
        EXPECT_NE(U8(name), "Other");
        GPPSettings settings;
        ASSERT_TRUE(GPPActorRegistry().GetActor(name, settings));
        EXPECT_EQ(U8(settings.TrovelorName), "keyed");

        settings.TrovelorName = T("rewritten");
        ASSERT_TRUE(GPPActorRegistry().Update(name, settings));
        // The update lands under the same raw key, and the named record is unchanged.
        EXPECT_EQ(RecordEntry(key, "TrovelorName"), "rewritten");
        EXPECT_EQ(RecordEntry("other", "TrovelorName"), "other");
        ASSERT_TRUE(GPPActorRegistry().UnRegister(name));
        // UnRegister by the name made from the key removes that key and nothing else.
        EXPECT_EQ(Keys(), (std::vector<std::string>{"other"}));
    }
}

// The one-pass read gives each listed actor what a lookup of its name finds: the first record in
// key order whose actor name or key name it is, so a repeated name (also one written composed
// and decomposed) and a name that is another record's key lead to the earlier record; a broken
// record is left out.
TEST_F(ActorRegistry, AllActorsAtOnceAreTheListWithWhatEachNameFinds) {
    // The name a record stored under key "a4" is given, made from the key's bytes read as UTF-16;
    // record a5 takes it as its ActorName so the two names collide.
    std::string const keyName = U8(GString(B("a4"), Unicode(), false));
    // a1 and a2 share a name, a3 is not a dictionary, a4 has no name, a5 is named like a4's key,
    // and a6 and a7 spell one name in decomposed and composed form.
    WriteRecords({{"a1", RecordText({{"ActorName", "Dup"}, {"TrovelorName", "dup 1"}, {"IsPlugin", "true"}})},
                  {"a2", RecordText({{"ActorName", "Dup"}, {"TrovelorName", "dup 2"}})},
                  {"a3", T("not a dictionary")},
                  {"a4", RecordText({{"TrovelorName", "keyed"}, {"PDFSettings", "Keyed PDF"}})},
                  {"a5", RecordText({{"ActorName", keyName}, {"TrovelorName", "named like a key"}})},
                  {"a6", RecordText({{"ActorName", "Cafe\xCC\x81"}, {"TrovelorName", "decomposed"}})},
                  {"a7", RecordText({{"ActorName", "Caf\xC3\xA9"}, {"TrovelorName", "composed"}})}});
    // Listed in key order, each name leading to the first of its records in that order.
    std::vector<std::string> const keys = Keys();
    // True when key a comes before key b in the file's key order, the order in which lookups try
    // records.
    auto before = [&keys](char const* a, char const* b) {
        return std::find(keys.begin(), keys.end(), a) < std::find(keys.begin(), keys.end(), b);
    };
    // Each pair of records that share a name expects the Trovelor of whichever record comes
    // earlier in key order.
    std::string const dup = before("a1", "a2") ? "dup 1" : "dup 2";
    std::string const keyed = before("a4", "a5") ? "keyed" : "named like a key";
    // Canonically equal names are one name.
    std::string const cafe = before("a6", "a7") ? "decomposed" : "composed";
    // The expected name and Trovelor for each listed key; a3 is broken, so it is left out, and
    // both Café records are expected under the composed spelling.
    std::map<std::string, std::pair<std::string, std::string>> const byKey{
        {"a1", {"Dup", dup}},         {"a2", {"Dup", dup}},
        {"a4", {keyName, keyed}},     {"a5", {keyName, keyed}},
        {"a6", {"Caf\xC3\xA9", cafe}},       {"a7", {"Caf\xC3\xA9", cafe}}};
    // Built in key order with one entry per readable record, so a shared name appears once for
    // each of its records, each time with the earlier record's settings.
    std::vector<std::pair<std::string, std::string>> expected;
    for (std::string const& key : keys)
        if (byKey.count(key) != 0)
            expected.push_back(byKey.at(key));
    GTable<GPPActorRegistry::Actor> actors;
    ASSERT_TRUE(GPPActorRegistry().GetActors(actors));
    std::vector<std::pair<std::string, std::string>> got;
    for (GPPActorRegistry::Actor const& actor : actors)
        got.emplace_back(U8(actor.name), U8(actor.settings.TrovelorName));
    EXPECT_EQ(got, expected);
    // GetActors lists exactly as many names as GetActorList.
    EXPECT_EQ(Names(GPPActorRegistry()).size(), got.size());
    // Each entry from the one-pass read must match what a separate GetActor lookup of its name
    // finds.
    for (GPPActorRegistry::Actor const& actor : actors) {
        GPPSettings one;
        ASSERT_TRUE(GPPActorRegistry().GetActor(actor.name, one));
        EXPECT_EQ(U8(one.TrovelorName), U8(actor.settings.TrovelorName));
        EXPECT_EQ(one.IsPlugin, actor.settings.IsPlugin);
        EXPECT_EQ(U8(one.PDFSettings), U8(actor.settings.PDFSettings));
    }

    // With no file, GetActors returns false and clears the table it was given.
    std::filesystem::remove(RegistryFile());
    EXPECT_FALSE(GPPActorRegistry().GetActors(actors));
    EXPECT_EQ(actors.GetCount(), 0);
}

// Update finds the record by its ActorName, rewrites the nine known entries and keeps any other
// entries, including an empty one.
TEST_F(ActorRegistry, UpdateRewritesTheNineEntriesAndKeepsAnyOther) {
    WriteRecords({{"k", RecordText({{"ActorName", "Old"},
                                    {"TrovelorName", "before"},
                                    {"IsActive", "true"},
                                    {"Extra", "kept ✓"},
                                    {"AnotherExtra", ""}})}});
    GPPSettings settings = SampleSettings("new");
    ASSERT_TRUE(GPPActorRegistry().Update(T("Old"), settings));
    EXPECT_EQ(RecordEntry("k", "Extra"), "kept ✓");
    EXPECT_EQ(RecordEntry("k", "AnotherExtra"), "");
    // The settings carry no name, so the record keeps the name it was found by.
    EXPECT_EQ(RecordEntry("k", "ActorName"), "Old");
    EXPECT_EQ(RecordEntry("k", "TrovelorName"), "Trovelor new");
    EXPECT_EQ(RecordEntry("k", "ApplicationPath"), "/Applications/new.app");
    // The caller's false replaces the stored "true", so Update writes every flag and not only the
    // true ones.
    EXPECT_EQ(RecordEntry("k", "IsActive"), "false");
    EXPECT_EQ(RecordEntry("k", "IsPlugin"), "true");
    // Still one key, so Update rewrote the record in place instead of adding a new one.
    EXPECT_EQ(Keys(), (std::vector<std::string>{"k"}));
    // Update of a name with no record returns false.
    EXPECT_FALSE(GPPActorRegistry().Update(T("Nobody"), settings));
}

// A record that does not parse is skipped by every reader, kept by every write of another record,
// and can still be removed by the name its key makes.
TEST_F(ActorRegistry, ARecordThatDoesNotParseIsSkippedKeptAndRemovableByKey) {
    // Four texts that do not parse as a record: plain text, a dictionary cut short inside a quote,
    // a table instead of a dictionary, and a dictionary whose key has no value.
    const std::string broken[] = {"not a dictionary", "#BEGINDICT\r\"ActorName\" \"Cut",
                                  "#BEGINTABLE\r\"x\"\r#ENDTABLE\r", "#BEGINDICT\r\"ActorName\"\r#ENDDICT\r"};
    for (std::string const& text : broken) {
        SCOPED_TRACE(text);
        std::filesystem::remove(RegistryFile());
        WriteRecords({{"bad", T(text)}, {"good", RecordText({{"ActorName", "Good"}})}});
        EXPECT_EQ(Names(GPPActorRegistry()), (std::vector<std::string>{"Good"}));
        GPPSettings settings;
        // The name that appears inside the cut text is not found, so nothing is read from the
        // broken record.
        EXPECT_FALSE(GPPActorRegistry().GetActor(T("Cut"), settings));

        // Register, Update and UnRegister of other records each rewrite the file; the broken
        // record must come through all three byte for byte.
        ASSERT_TRUE(GPPActorRegistry().Register(T("New"), settings));
        ASSERT_TRUE(GPPActorRegistry().Update(T("Good"), SampleSettings("g")));
        ASSERT_TRUE(GPPActorRegistry().UnRegister(T("New")));
        EXPECT_EQ(U8(RawRecord("bad")), U8(T(text)));

        // The key's bytes as UTF-16, the odd last one a unit of its own.
        GString keyName(B(std::string("bad\0", 4)), Unicode(), false);
        // The broken record is still removable by the name its key makes, although nothing reads
        // it.
        ASSERT_TRUE(GPPActorRegistry().UnRegister(keyName));
        EXPECT_EQ(Keys(), (std::vector<std::string>{"good"}));
    }
}

TEST_F(ActorRegistry, ARecordIsFoundByTheGUIDOfItsContextPath) {
    // A record's GUID is the name of the folder directly under this settings folder that holds its
    // context file, as records d and e show.
    const std::string settingsFolder = CacheFolder() + "/Settings";
    // a points outside the settings folder, b is a relative path, c has no path, d sits under
    // guid-1, and e sits under guid-2 but has no ActorName.
    WriteRecords({{"a", RecordText({{"ActorName", "Outside"}, {"ContextFilePath", "/elsewhere/x/file.ctx"}})},
                  {"b", RecordText({{"ActorName", "Bad"}, {"ContextFilePath", "relative/file.ctx"}})},
                  {"c", RecordText({{"TrovelorName", "No path"}})},
                  {"d", RecordText({{"ActorName", "Pkg"},
                                    {"ContextFilePath", settingsFolder + "/guid-1/Job Options.ctx"},
                                    {"TrovelorName", "T1"}})},
                  {"e", RecordText({{"ContextFilePath", settingsFolder + "/guid-2/file.ctx"}, {"TrovelorName", "T2"}})}});
    GPPActorRegistry registry;
    GString name("unchanged");
    GPPSettings settings;
    // The lookup fills both the record's name and its settings.
    ASSERT_TRUE(registry.GetActorByID(T("guid-1"), name, settings));
    EXPECT_EQ(U8(name), "Pkg");
    EXPECT_EQ(U8(settings.TrovelorName), "T1");

    name = GString("unchanged");
    ASSERT_TRUE(registry.GetActorByID(T("guid-2"), name, settings));
    // A record without an ActorName leaves the caller's name as it was while still filling the
    // settings.
    EXPECT_EQ(U8(name), "unchanged") << "a record without a name leaves it";
    EXPECT_EQ(U8(settings.TrovelorName), "T2");

    // A path outside the settings folder has no GUID: neither ".." nor an empty one finds it.
    for (char const* guid : {"", "..", "elsewhere", "guid-3"})
        EXPECT_FALSE(registry.GetActorByID(T(guid), name, settings)) << guid;
}

// CleanUp removes every actor record but keeps the allowed origins, including ones with quotes and
// non-ASCII text, in their order.
TEST_F(ActorRegistry, CleanUpRemovesEveryRecordButKeepsTheAllowedOrigins) {
    GPPActorRegistry registry;
    GTable<GString> origins;
    origins.AddItem(T("https://example.com"));
    origins.AddItem(T("http://localhost:8080/a \"quoted\" path"));
    origins.AddItem(T("ünïcødé"));
    registry.SetAllowedOrigins(origins);
    // The results are not checked here; the empty name list after CleanUp is what counts.
    registry.Register(T("One"), GPPSettings());
    registry.Register(T("Two"), GPPSettings());
    // CleanUp runs on a separate object, and a new object reads the result from the file.
    GPPActorRegistry().CleanUp();

    GPPActorRegistry fresh;
    EXPECT_TRUE(Names(fresh).empty());
    GTable<GString> read;
    fresh.GetAllowedOrigins(read);
    ASSERT_EQ(read.GetCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(U8(read[i]), U8(origins[i]));
}

// Allowed origins are stored as table text under AllowedOriginRequest in the HTTPServerSettings
// group; anything that is not a table with items reads as none.
TEST_F(ActorRegistry, AllowedOriginsThatAreNotATableReadAsNone) {
    struct Case {
        char const* text;
        int count;
    };
    // A dictionary or an empty table gives zero origins; text after a quoted item on its line is
    // ignored, so the last case gives 2.
    const Case cases[] = {{"", 0},
                          {"just text", 0},
                          {"#BEGINDICT\r\"a\" \"b\"\r#ENDDICT\r", 0},
                          {"#BEGINTABLE\r#ENDTABLE\r", 0},
                          {"#BEGINTABLE\r\"a\" rest ignored\r\"b\"\r#ENDTABLE\r", 2}};
    std::filesystem::create_directories(std::filesystem::path(RegistryFile()).parent_path());
    for (Case const& c : cases) {
        {
            // The inner scope ends the module after its flush, before the registry reads the file.
            GPrefSharedFileModule module(Path(), Unicode());
            module.Set(B("HTTPServerSettings"), B("AllowedOriginRequest"), T(c.text));
            module.FlushPrefs();
        }
        GTable<GString> origins;
        // The stale item must be gone, so GetAllowedOrigins replaces the table's content rather
        // than adding to it.
        origins.AddItem(T("stale"));
        GPPActorRegistry().GetAllowedOrigins(origins);
        EXPECT_EQ(origins.GetCount(), c.count) << c.text;
    }
}

// Without a registry file, GetModificationDateTime leaves its argument unchanged; once a Register
// has written the file, it gives a time within 120 of GDateTime(true).
TEST_F(ActorRegistry, TheModificationTimeIsTheFilesOrLeftAlone) {
    GDateTime when(1, 2, 2003, 4, 5, 6, true);
    const GDateTime untouched = when;
    GPPActorRegistry::GetModificationDateTime(when);
    EXPECT_TRUE(when == untouched);

    GPPActorRegistry().Register(T("A"), GPPSettings());
    GPPActorRegistry::GetModificationDateTime(when);
    EXPECT_TRUE(GDateTime::AreEqual(when, GDateTime(true), 120.0));
}

// A write that cannot take the lock in time reports it and changes nothing, neither then nor with
// the next write of the same registry object.
TEST_F(ActorRegistry, AWriteThatCannotLockFailsAndLeavesTheFile) {
    // The starting state: one actor and one origin, whose file bytes are kept so the failed writes
    // can be checked against them.
    GPPActorRegistry().Register(T("Kept"), GPPSettings());
    GTable<GString> origins;
    origins.AddItem(T("https://kept.example"));
    GPPActorRegistry().SetAllowedOrigins(origins);
    const std::string before = ReadFile(RegistryFile());
    // Limits how long each write waits for the lock, so the throws below come quickly instead of
    // after the default wait.
    ScopedWaitLimit limit(200);
    GPPActorRegistry registry;
    {
        // Holds the exclusive lock on the registry's lock file, which is the registry path plus
        // "lock", so each write below must give up and throw GException.
        LockHolder holder(RegistryFile() + "lock", GLockFile::cExclusive);
        ASSERT_TRUE(holder.Locked());
        EXPECT_THROW(registry.Register(T("New"), GPPSettings()), GException);
        EXPECT_THROW(registry.UnRegister(T("Kept")), GException);
        EXPECT_THROW(registry.Update(T("Kept"), SampleSettings("lost")), GException);
        EXPECT_THROW(registry.CleanUp(), GException);
        EXPECT_THROW(registry.SetAllowedOrigins(GTable<GString>()), GException);
    }
    // None of the five failed writes touched the file.
    EXPECT_EQ(ReadFile(RegistryFile()), before);
    // The object's own view is also unchanged, so a failed write leaves no half-applied state in
    // memory.
    EXPECT_EQ(Names(registry), (std::vector<std::string>{"Kept"}));

    // With the lock released, the same object writes again; a new object then sees both names, the
    // failed Update's settings are absent, and the failed SetAllowedOrigins did not empty the
    // origins.
    ASSERT_TRUE(registry.Register(T("Later"), GPPSettings()));
    GPPActorRegistry fresh;
    std::vector<std::string> names = Names(fresh);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Kept", "Later"}));
    GPPSettings kept;
    ASSERT_TRUE(fresh.GetActor(T("Kept"), kept));
    EXPECT_NE(U8(kept.TrovelorName), "Trovelor lost");
    GTable<GString> read;
    fresh.GetAllowedOrigins(read);
    EXPECT_EQ(read.GetCount(), 1);
}

// Every child keeps one registry from the start and writes from that stale view; the records of
// the others must all survive, and each child's removals take its own records only.
TEST_F(ActorRegistry, ConcurrentRegistriesInChildProcessesLoseNoRecord) {
    // Six children each register twelve records, all working from one registry object built before
    // any child wrote.
    constexpr int cChildren = 6;
    constexpr int cRecords = 12;
    auto name = [](int c, int r) { return "child " + std::to_string(c) + " record " + std::to_string(r); };
    // Records 1, 4, 7 and 10 are removed, each right after the next record is registered; all four
    // have a successor within twelve, so each child keeps 8 records.
    auto removed = [](int r) { return r % 3 == 1; };
    std::filesystem::create_directories(std::filesystem::path(RegistryFile()).parent_path());
    std::vector<std::unique_ptr<ForkedChild>> children;
    for (int c = 0; c < cChildren; ++c) {
        // Exit codes 2, 3 and 4 say whether the go signal, a Register or an UnRegister failed.
        children.push_back(std::make_unique<ForkedChild>([&, c](ForkedChild& self) {
            // A long lock wait, so children queue for the lock instead of failing while others
            // write.
            GLockByFile::SetWaitLimit(60000);
            // Built before signalling, so each child's view comes from before any child's writes.
            GPPActorRegistry registry;
            // Every child signals and then waits for the go, so all views are stale once writing
            // starts.
            self.Signal();
            if (!self.AwaitGo())
                return 2;
            for (int r = 0; r < cRecords; ++r) {
                GPPSettings settings;
                settings.TrovelorName = T(name(c, r));
                if (!registry.Register(T(name(c, r)), settings))
                    return 3;
                if (r > 0 && removed(r - 1) && !registry.UnRegister(T(name(c, r - 1))))
                    return 4;
            }
            return 0;
        }));
    }
    // Made once the children are forked: a child forked while the watchdog's thread starts up may
    // inherit a lock of the allocator that no thread of its own will ever release.
    Watchdog watchdog(std::chrono::seconds(180), "concurrent registry writers");
    for (auto& child : children)
        ASSERT_TRUE(child->AwaitSignal());
    for (auto& child : children)
        child->Go();
    for (auto& child : children)
        EXPECT_EQ(child->Wait(120000), 0);

    GPrefModule::Groups groups;
    // The file must parse whole after the concurrent writes.
    EXPECT_TRUE(GPrefFileIO::Read(Path(), nullptr, groups)) << "the file parses whole";
    std::vector<std::string> names = Names(GPPActorRegistry());
    std::map<std::string, int> counts;
    for (std::string const& n : names)
        ++counts[n];
    for (int c = 0; c < cChildren; ++c) {
        for (int r = 0; r < cRecords; ++r) {
            // For example, record 4 is removed when record 5 is registered, so it is gone; record
            // 11 has no successor and is never removed.
            const bool gone = removed(r) && r + 1 < cRecords;
            EXPECT_EQ(counts[name(c, r)], gone ? 0 : 1) << name(c, r);
            if (!gone) {
                // Each surviving record carries its own Trovelor, so no child's write put one
                // child's settings into another's record.
                EXPECT_EQ(TrovelorOf(name(c, r)), name(c, r));
            }
        }
    }
    int expected = 0;
    for (int r = 0; r < cRecords; ++r)
        expected += removed(r) && r + 1 < cRecords ? 0 : 1;
    // 6 children × 8 surviving records = 48 names.
    EXPECT_EQ(names.size(), static_cast<size_t>(cChildren * expected));
}

// A writer killed at any moment of a write leaves the old file or the new one, never a cut one.
TEST_F(ActorRegistry, AWriterKilledMidWriteLeavesAWholeFile) {
    // Each write is a safe save of a 400 KB file (two fsyncs): slow on a busy disk.
    Watchdog watchdog(std::chrono::seconds(300), "killed registry writer");
    // Twenty seed records with 20000-character PDFSettings, so each write rewrites a file large
    // enough to be killed part way through.
    GPPActorRegistry seed;
    GPPSettings big;
    big.PDFSettings = T(std::string(20000, 'p'));
    for (int i = 0; i < 20; ++i)
        seed.Register(T("seed " + std::to_string(i)), big);
    // A writer killed between Register and UnRegister leaves its "extra" behind, and the next
    // round's writer registers a new one under a new key: each round is judged by what it adds to
    // what the rounds before it left.
    std::ptrdiff_t extrasBefore = 0;
    for (int round = 0; round < 6; ++round) {
        // Each loop pass uses a new registry to rewrite "seed 0", add "extra" and remove it again;
        // the loop never ends, so the child only stops when it is killed, and it signals after its
        // first full pass.
        ForkedChild writer([&](ForkedChild& self) {
            GPPSettings settings = big;
            for (int i = 0;; ++i) {
                GPPActorRegistry registry;
                settings.TrovelorName = T(std::to_string(i));
                registry.Update(T("seed 0"), settings);
                registry.Register(T("extra"), settings);
                registry.UnRegister(T("extra"));
                if (i == 0)
                    self.Signal();
            }
            return 0;
        });
        // The writer has gone through one whole round of writes; the pause only moves the kill to
        // another point of a later write, and nothing below depends on where it lands.
        ASSERT_TRUE(writer.AwaitSignal(120000));
        // 500 + 2300 × round microseconds, from 500 in round 0 to 12000 in round 5, so the kill
        // lands at a different point of a write each round.
        std::this_thread::sleep_for(std::chrono::microseconds(500 + 2300 * round));
        writer.Kill(SIGKILL);
        // The test expects Wait to return -2 for a writer that was killed.
        EXPECT_EQ(writer.Wait(), -2);

        GPrefModule::Groups groups;
        // The file must still parse whole after the kill.
        ASSERT_TRUE(GPrefFileIO::Read(Path(), nullptr, groups)) << "round " << round;
        std::vector<std::string> names = Names(GPPActorRegistry());
        // Every record whole: each key of the file is a record the registry reads.
        EXPECT_EQ(Keys().size(), names.size()) << "round " << round;
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(std::count(names.begin(), names.end(), "seed " + std::to_string(i)), 1) << round;
        // Nothing lost of what the earlier rounds left, and at most the one record the killed
        // write may leave on top of it.
        std::ptrdiff_t const extras = std::count(names.begin(), names.end(), "extra");
        EXPECT_GE(extras, extrasBefore) << "round " << round;
        EXPECT_LE(extras, extrasBefore + 1) << "round " << round;
        // The twenty seeds plus the extras counted so far account for every name.
        EXPECT_EQ(names.size(), 20u + static_cast<std::size_t>(extras)) << "round " << round;
        extrasBefore = extras;
        // The lock died with the writer: the next write goes through.
        EXPECT_TRUE(GPPActorRegistry().Update(T("seed 1"), big));
    }
}

}  // namespace
