// The Trovelor lookups over a real actor registry in a private user folder: listing, display
// names, GUIDs and withdrawal.
#include <map>
#include <string>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/text/encodings/GUTF8Encoding.h"
#include "mac/paths/PMacPathText.h"
#include "plugin/paths/GCPTTemporaryFolder.h"
#include "plugin/saveas/GCPTSaveAsAction.h"
#include "plugin/tools/PluginPrefTestSupport.h"
#include "plugin/tools/ZARidizoTools.h"
#include "printerprocessor/actors/GPPActorRegistry.h"
#include "printerprocessor/actors/GPPSettings.h"
#include "support/ForkedChild.h"

using namespace plugintest;

namespace {

class TrovelorLookup : public PluginPrefs {
protected:
    // Registers an actor whose context package sits at <settings folder>/<guid>/package.zip, so
    // the GUID reaches the registry only through that path. The plugin flag decides whether
    // GetPluginTrovelors lists the actor. An empty pdfSettings stores an empty PDFSettings text.
    static void RegisterActor(std::string const& name, std::string const& guid, bool plugin,
                              std::string const& pdfSettings = "") {
        GPPSettings settings;
        GPathName package = GPPSettings::GetSettingsFolder();
        package.Append(T(guid));
        package.Append(T("package.zip"));
        settings.ContextFilePath = package;
        settings.IsPlugin = plugin;
        settings.PDFSettings = T(pdfSettings);
        // A fatal assertion here ends only this helper, not the calling test, so a test goes on
        // after a failed registration and fails on its own later checks.
        ASSERT_TRUE(GPPActorRegistry().Register(T(name), settings));
    }
    // Converts the listed names to std::string in the order GetPluginTrovelors gives them, so the
    // tests can compare whole lists with EXPECT_EQ.
    static std::vector<std::string> Listed() {
        GTable<GString> names;
        ZARidizoTools::GetPluginTrovelors(names);
        std::vector<std::string> out;
        for (GString const& name : names)
            out.push_back(Text(name));
        return out;
    }
};

}  // namespace

// With nothing registered the call returns false and still clears the stale item, so a caller
// never gets back names from an earlier call. Then only the actor registered with the plugin flag
// is listed, while the lookups by name still answer for "Beta".
TEST_F(TrovelorLookup, OnlyOfferedActorsAreListedButAllAreFoundByName) {
    GTable<GString> names;
    names.AddItem(T("stale"));
    EXPECT_FALSE(ZARidizoTools::GetPluginTrovelors(names));
    EXPECT_EQ(0, names.GetCount());

    RegisterActor("Alpha Ü", "GUID-A", true, "Press Quality");
    RegisterActor("Beta", "GUID-B", false);
    EXPECT_EQ(std::vector<std::string>{"Alpha Ü"}, Listed());

    GString text;
    ASSERT_TRUE(ZARidizoTools::GetPDFSettingsName(T("Alpha Ü"), text));
    EXPECT_EQ("Press Quality", Text(text));
    // "Beta" was registered without PDF settings, so the lookup falls back to the actor's own name
    // and still returns true.
    ASSERT_TRUE(ZARidizoTools::GetPDFSettingsName(T("Beta"), text));
    EXPECT_EQ("Beta", Text(text));
    ASSERT_TRUE(ZARidizoTools::GetGUID(T("Beta"), text));
    EXPECT_EQ("GUID-B", Text(text));
}

// The list read in one pass gives each Trovelor what the lookups by its name give.
TEST_F(TrovelorLookup, TheListWithDetailsAnswersAsTheLookupsByName) {
    RegisterActor("Alpha Ü", "GUID-A", true, "Press Quality");
    RegisterActor("Beta", "GUID-B", false);
    // "Gamma" has no context path at all, and "Delta" has a package outside the settings folder.
    // Together they cover the records from which no GUID, or no usable GUID, can be read.
    GPPSettings loose;
    loose.IsPlugin = true;
    ASSERT_TRUE(GPPActorRegistry().Register(T("Gamma"), loose));
    loose.ContextFilePath = GPathName(T("/elsewhere/package.zip"));
    ASSERT_TRUE(GPPActorRegistry().Register(T("Delta"), loose));

    GTable<ZARidizoTools::PluginTrovelor> trovelors;
    ASSERT_TRUE(ZARidizoTools::GetPluginTrovelors(trovelors));
    std::vector<std::string> names;
    std::map<std::string, std::string> details;
    for (ZARidizoTools::PluginTrovelor const& trovelor : trovelors) {
        names.push_back(Text(trovelor.name));
        // Each record is flattened to "<settings name>|guid <guid>" or "<settings name>|no guid",
        // so the map below states all fields of every listed actor at once.
        details[Text(trovelor.name)] = Text(trovelor.pdfSettingsName) + "|" +
                                       (trovelor.hasGUID ? "guid " + Text(trovelor.guid) : "no guid");
        GString settingsName;
        GString guid;
        ASSERT_TRUE(ZARidizoTools::GetPDFSettingsName(trovelor.name, settingsName));
        EXPECT_EQ(Text(settingsName), Text(trovelor.pdfSettingsName));
        // hasGUID must equal GetGUID's return value. When both are false, the guid string declared
        // above stays empty, and so must trovelor.guid.
        EXPECT_EQ(ZARidizoTools::GetGUID(trovelor.name, guid), trovelor.hasGUID);
        EXPECT_EQ(Text(guid), Text(trovelor.guid));
    }
    EXPECT_EQ(names, Listed());
    // "Beta" is absent because it is not a plugin, and "Gamma" falls back to its name. "Delta" has
    // hasGUID set but an empty GUID text, since its package lies under "/elsewhere".
    EXPECT_EQ(details, (std::map<std::string, std::string>{{"Alpha Ü", "Press Quality|guid GUID-A"},
                                                            {"Gamma", "Gamma|no guid"},
                                                            {"Delta", "Delta|guid "}}));
}

// The lookup is case-sensitive ("alpha" does not find "Alpha"), and an empty name finds nothing. A
// failed lookup leaves the preset text "kept" as it was. A failed deletion neither fails the test
// nor removes "Alpha" from the list.
TEST_F(TrovelorLookup, EmptyAndUnknownNamesLeaveTheOutputAlone) {
    RegisterActor("Alpha", "GUID-A", true);
    for (char const* name : {"", "Nobody", "alpha"}) {
        GString text = T("kept");
        EXPECT_FALSE(ZARidizoTools::GetPDFSettingsName(T(name), text)) << name;
        EXPECT_FALSE(ZARidizoTools::GetGUID(T(name), text)) << name;
        EXPECT_FALSE(ZARidizoTools::DeletePluginTrovelor(T(name))) << name;
        EXPECT_EQ("kept", Text(text)) << name;
    }
    EXPECT_EQ(std::vector<std::string>{"Alpha"}, Listed());
}

// DeletePluginTrovelor only clears IsPlugin. The record stays in the registry, so the actor drops
// out of the listing but GetGUID still finds its GUID.
TEST_F(TrovelorLookup, AWithdrawnTrovelorKeepsItsRecord) {
    RegisterActor("Alpha", "GUID-A", true);
    RegisterActor("Gamma", "GUID-C", true);
    ASSERT_TRUE(ZARidizoTools::DeletePluginTrovelor(T("Alpha")));
    EXPECT_EQ(std::vector<std::string>{"Gamma"}, Listed());
    GPPSettings settings;
    ASSERT_TRUE(GPPActorRegistry().GetActor(T("Alpha"), settings));
    EXPECT_FALSE(settings.IsPlugin);
    GString guid;
    ASSERT_TRUE(ZARidizoTools::GetGUID(T("Alpha"), guid));
    EXPECT_EQ("GUID-A", Text(guid));
}

// One parameter row: name is the gtest case name, trovelor is the input, and folder is the
// expected single path component.
struct SafeNameCase {
    const char* name;
    std::string trovelor;
    std::string folder;
};

// Lets gtest show the input name in failure output instead of the raw bytes of the struct.
void PrintTo(SafeNameCase const& c, std::ostream* os) { *os << c.trovelor; }

class SafeFolderName : public TrovelorLookup, public ::testing::WithParamInterface<SafeNameCase> {};

TEST_P(SafeFolderName, IsOneLeafOfTheTrovelorName) {
    EXPECT_EQ(GetParam().folder, Text(ZARidizoTools::GetSafeFolderName(T(GetParam().trovelor))));
}

// Slashes of both kinds and control characters become '_'. The names "." and ".." get a leading
// '_', and an empty name becomes "_". In the long case, 199 'a' plus the two UTF-8 bytes of "é"
// would end at byte 201, past the 200-byte cap, so the cut falls before "é" and leaves 199 bytes.
INSTANTIATE_TEST_SUITE_P(
        TrovelorNames, SafeFolderName,
        ::testing::Values(SafeNameCase{"NonASCIIKept", "Press Ü", "Press Ü"},
                          SafeNameCase{"ParentStepsFlattened", "../../etc", ".._.._etc"},
                          SafeNameCase{"BothSlashesReplaced", "a/b\\c", "a_b_c"},
                          SafeNameCase{"ControlCharactersReplaced", "tab\there\n", "tab_here_"},
                          SafeNameCase{"EmptyBecomesUnderscore", "", "_"},
                          SafeNameCase{"DotPrefixed", ".", "_."},
                          SafeNameCase{"DotDotPrefixed", "..", "_.."},
                          // Cut to 200 bytes, never inside a character.
                          SafeNameCase{"LongNameCutBeforeACharacter", std::string(199, 'a') + "é" + "tail",
                                       std::string(199, 'a')}),
        [](::testing::TestParamInfo<SafeNameCase> const& info) { return std::string(info.param.name); });

TEST_F(TrovelorLookup, TheOutputFolderIsPrivateAndNeverALink) {
    GPathName folder;
    ASSERT_TRUE(ZARidizoTools::GetOutputPDFPath(folder));
    std::string const native = Text(folder.GetNativePathString());
    std::string const root = Text(GCPTTemporaryFolder::GetRoot().GetNativePathString());
    // The trailing '/' in the prefix makes sure the folder lies below the root, not in a sibling
    // whose name merely starts with the root's text.
    EXPECT_EQ(root + "/", native.substr(0, root.size() + 1));
    struct stat info;
    // lstat rather than stat, so a link would show up as a link and not as the folder it points
    // to.
    ASSERT_EQ(0, lstat(native.c_str(), &info));
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(0700u, info.st_mode & 0777);

    // A link or a shared folder standing there instead is refused, and left as it is.
    std::string const elsewhere = mSandbox.Root() + "/elsewhere";
    ASSERT_EQ(0, mkdir(elsewhere.c_str(), 0700));
    // rmdir works only because the folder created above is still empty.
    ASSERT_EQ(0, rmdir(native.c_str()));
    ASSERT_EQ(0, symlink(elsewhere.c_str(), native.c_str()));
    GPathName untouched;
    // The refusal also leaves the output path empty rather than half set.
    EXPECT_FALSE(ZARidizoTools::GetOutputPDFPath(untouched));
    EXPECT_TRUE(untouched.IsEmpty());
    ASSERT_EQ(0, unlink(native.c_str()));
    ASSERT_EQ(0, mkdir(native.c_str(), 0777));
    // mkdir's mode is filtered by the umask, so chmod sets the group- and world-writable bits
    // exactly.
    ASSERT_EQ(0, chmod(native.c_str(), 0777));
    EXPECT_FALSE(ZARidizoTools::GetOutputPDFPath(untouched));
}

// A temporary folder whose text has no bytes a path can be named by (U+0000, a lone surrogate)
// gives no output folder: the folder is checked and written under one
// path's bytes, so no other folder (the one a cut or mended form would name) is checked, changed
// or written into in its stead.
TEST_F(TrovelorLookup, ATemporaryFolderWithoutPathBytesGivesNoOutputFolder) {
    std::string const root = mSandbox.Root();
    // Each byte of the root is widened to one UTF-16 unit, which gives the same text only while
    // the sandbox root is plain ASCII.
    std::u16string const units(root.begin(), root.end());
    struct Case {
        char const* what;
        GString temporary;
    };
    // The U+0000 case needs the explicit length 4, because the literal would otherwise end at the
    // embedded zero. The second case ends in the unpaired unit 0xD800.
    Case const cases[] = {
        {"U+0000", PMacPathText::FromUnits(units + std::u16string(u"/t\0x", 4))},
        {"lone surrogate", PMacPathText::FromUnits(units + u"/s" + char16_t(0xD800))},
    };
    for (Case const& c : cases) {
        GPathName temporary;
        temporary.SetNativePathString(c.temporary);
        // The folder a cut or mended form of the text names, there and open to the user's group.
        GBuffer const mended = temporary.GetNativePathString().GetBuffer(GUTF8Encoding::GetInstance());
        // Building the std::string from a char pointer stops at the first zero byte. So standIn is
        // whatever form the UTF-8 conversion produced, up to any zero it contains.
        std::string const standIn(reinterpret_cast<char const*>(mended.GetPtr()));
        ASSERT_EQ('/', standIn[0]) << c.what;
        // mkdir's result is ignored, since the folder may exist from the previous case. chmod then
        // sets 0750 whatever the umask did.
        mkdir(standIn.c_str(), 0750);
        ASSERT_EQ(0, chmod(standIn.c_str(), 0750)) << c.what;
        GFileSystem::AddSpecialPath(GFileSystem::cTempPath, temporary);

        GPathName out(T("/kept"));
        EXPECT_FALSE(ZARidizoTools::GetOutputPDFPath(out)) << c.what;
        EXPECT_EQ("/kept", Text(out.GetNativePathString())) << c.what;
        GPathName folder;
        EXPECT_FALSE(GCPTSaveAsAction::GetOutputFolder(T("Press"), folder)) << c.what;
        struct stat info {};
        ASSERT_EQ(0, lstat(standIn.c_str(), &info)) << c.what;
        EXPECT_EQ(0750u, info.st_mode & 07777) << c.what;
        EXPECT_NE(0, lstat((standIn + "/TrovelPluginTemp-" + std::to_string(geteuid())).c_str(), &info)) << c.what;
    }
}

// The logon name comes from the user's password entry; a user without one gets no output folder
// and sends no job notice, and the outputs stay as they were.
TEST_F(TrovelorLookup, WithoutALogonNameThereIsNoOutputFolderNorNotice) {
    // Only root can switch to an arbitrary uid, and the uid needed here has no password entry.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to take a user id without a password entry";
    // The setuid happens in a forked child, so the test process keeps its own user. The child's
    // return value encodes which check failed.
    int const status = ForkedChild::RunCheck([] {
        uid_t uid = 47113;
        // Searches up to 100 uids from 47113 for one that getpwuid does not know.
        while (getpwuid(uid) != nullptr && uid < 47213)
            ++uid;
        if (setuid(uid) != 0)
            return 77;
        GPathName folder(T("/kept"));
        if (ZARidizoTools::GetOutputPDFPath(folder))
            return 1;
        if (Text(folder.GetNativePathString()) != "/kept")
            return 2;
        if (ZARidizoTools::NotifyPrinterProcessor(T("Press"), GPathName(T("/tmp/a.pdf"))))
            return 3;
        GPathName output;
        if (GCPTSaveAsAction::GetOutputFolder(T("Press"), output) || !output.IsEmpty())
            return 4;
        return 0;
    });
    EXPECT_EQ(0, status);
}
