// The save-as action: which requests it takes, how an export ends (11, 12, 13), what it records,
// requests arriving during an export, and the unique output paths.
#include <QtCore/QCoreApplication>
#include <QtCore/QTranslator>

#include <fcntl.h>

#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "core/base/GException.h"
#include "plugin/saveas/GCPTSaveAsAction.h"
#include "plugin/saveas/SaveAsFixture.h"
#include "plugin/tools/ZARidizoTools.h"
#include "support/UnprivilegedChild.h"

using namespace saveastest;
using namespace preftest;

namespace {

// The signal ids the action listens on; SendRequest emits a request on one of them.
constexpr int cExport = GCPTSaveAsAction::cExportRequestSignal;
constexpr int cStop = GCPTSaveAsAction::cStopRequestSignal;
using Codes = std::vector<int>;
// Outcomes gathers the codes an action reports, one per finished export, so each expectation
// compares the whole sequence; two successes read as {11, 11}.
Codes const cSucceeded{GCPTSaveAsAction::cExportSucceeded};
Codes const cFailed{GCPTSaveAsAction::cExportFailed};
Codes const cStopped{GCPTSaveAsAction::cExportStopped};

// Adds to SaveAsFixture a request builder and a helper for exports that must fail early.
class SaveAsAction : public SaveAsFixture {
protected:
    // The request is named after the Trovelor, and the package flag in its plug-in settings
    // decides whether a package is made beside the PDF.
    static GCPTSaveAsProperties Request(char const* name, bool package = false) {
        GCPTSaveAsProperties request(T(name));
        request.GetPluginSettings()->IncludeFilePackage(package);
        return request;
    }
    // The export folder as a native string, the form recorded paths are compared in.
    std::string Folder() const { return Native(ExportFolder()); }
    // An export of the Trovelor named fails with the message, and no folder is saved into.
    void ExpectExportFails(char const* name, std::string const& message) {
        TestAction action;
        Outcomes outcomes(action);
        SendRequest(cExport, Request(name));
        // Exactly one failure code, the expected message, and no folder ever passed to the save
        // step, so the export stopped before saving.
        EXPECT_EQ(cFailed, outcomes.mCodes);
        EXPECT_EQ(message, U8(action.GetLastError()));
        EXPECT_TRUE(action.mSaveFolders.empty());
    }
};

}  // namespace

// Constructing an action adds one receiver to each signal and destroying it removes it, so the
// counts return to their earlier values.
TEST_F(SaveAsAction, ItListensToBothSignalsForItsLifetimeAndIsNamedInTheCurrentLanguage) {
    auto* exportSignal = GSignal<GCPTSaveAsProperties>::GetSignal(cExport);
    auto* stopSignal = GSignal<GCPTSaveAsProperties>::GetSignal(cStop);
    int const exports = exportSignal->GetReceiverCount();
    int const stops = stopSignal->GetReceiverCount();
    {
        TestAction action;
        EXPECT_TRUE(action.IsActive());
        EXPECT_EQ(exports + 1, exportSignal->GetReceiverCount());
        EXPECT_EQ(stops + 1, stopSignal->GetReceiverCount());
        EXPECT_EQ("Export to Trovelor...", U8(action.GetName()));
        EXPECT_EQ("Export to Trovelor", U8(action.GetTitle()));
    }
    EXPECT_EQ(exports, exportSignal->GetReceiverCount());
    EXPECT_EQ(stops, stopSignal->GetReceiverCount());

    QTranslator german;
    // TROVEL_PLUGIN_STRINGS_DIR comes from the build; the German catalogue must load for the rest
    // of the test to mean anything.
    ASSERT_TRUE(german.load(QString(TROVEL_PLUGIN_STRINGS_DIR) + "/Plugin_deDE.qm"));
    QCoreApplication::installTranslator(&german);
    TestAction action;
    // The translator is removed before the name is read, yet the German text remains, so the name
    // and title are fixed when the action is constructed.
    QCoreApplication::removeTranslator(&german);
    EXPECT_EQ("Nach Trovelor exportieren...", U8(action.GetName()));
    EXPECT_EQ("Nach Trovelor exportieren", U8(action.GetTitle()));
}

TEST_F(SaveAsAction, OnlyTheActiveActionTakesAndExportsARequest) {
    TestAction document;
    TestAction book;
    // Both actions receive the signal, but only the active one takes the request.
    book.SetActiveState(false);
    Outcomes documentOutcomes(document);
    Outcomes bookOutcomes(book);
    SendRequest(cExport, Request("Press"));
    EXPECT_EQ(cFailed, documentOutcomes.mCodes);
    // The document action has no job options for "Press", so its export fails with this message,
    // while still recording the package name.
    EXPECT_EQ("Unable to retrieve PDF setting: Press", U8(document.GetLastError()));
    EXPECT_EQ("Press", U8(document.GetPackageName()));
    // The inactive book records no code, no request and no name, and Execute on it returns false.
    EXPECT_TRUE(bookOutcomes.mCodes.empty());
    EXPECT_EQ(nullptr, book.GetRequest());
    EXPECT_TRUE(book.GetPackageName().IsEmpty());
    EXPECT_FALSE(book.Execute()) << "an inactive action exports nothing";
}

TEST_F(SaveAsAction, ARegisteredTrovelorWithoutJobOptionsFailsWithItsName) {
    RegisterTrovelor("Press Ü");
    ExpectExportFails("Press Ü", "Unable to retrieve PDF setting: Press Ü");
}

TEST_F(SaveAsAction, AnEmptyTrovelorOnlyUpdatesTheCopy) {
    PackageReadAction action(ExportFolder());
    Outcomes outcomes(action);
    GCPTSaveAsProperties request = Request("", true);
    request.SetPageRange(T("2-4"));
    SendRequest(cExport, request);
    // With an empty Trovelor name nothing is exported and no code is reported, yet the action
    // keeps its own copy of the request, with the package flag and the range "2-4".
    EXPECT_TRUE(outcomes.mCodes.empty());
    EXPECT_TRUE(action.mSaveFolders.empty());
    ASSERT_NE(nullptr, action.GetRequest());
    EXPECT_NE(&request, action.GetRequest());
    EXPECT_TRUE(action.GetRequest()->GetPluginSettings()->IsFilePackageIncluded());
    EXPECT_EQ("2-4", U8(action.GetRequest()->GetRange()));
    // Execute with nothing to export returns true.
    EXPECT_TRUE(action.Execute()) << "nothing to export";
}

TEST_F(SaveAsAction, AStopRequestAloneNotifiesNothingAndTheNextExportClearsIt) {
    PackageReadAction action(ExportFolder());
    Outcomes outcomes(action);
    // A stop alone sets the stop flag and records the name, but reports no code.
    SendRequest(cStop, Request("Press"));
    EXPECT_TRUE(outcomes.mCodes.empty());
    EXPECT_TRUE(action.IsStopProcessing());
    EXPECT_EQ("Press", U8(action.GetPackageName()));
    SendRequest(cExport, Request("Press"));
    // The next export clears the flag and then succeeds.
    EXPECT_EQ(cSucceeded, outcomes.mCodes);
    EXPECT_FALSE(action.IsStopProcessing());
}

TEST_F(SaveAsAction, ASuccessfulExportRecordsThePDFAndNoPackageUnlessAsked) {
    PackageReadAction action(ExportFolder());
    Outcomes outcomes(action);
    SendRequest(cExport, Request("Press"));
    EXPECT_EQ(cSucceeded, outcomes.mCodes);
    // One save into the export folder, the PDF recorded and on disk, and, with no package asked
    // for, no package folder or path and no error.
    EXPECT_EQ(std::vector<std::string>{Folder()}, action.mSaveFolders);
    EXPECT_EQ(Folder() + "/Brochure.pdf", Native(action.GetSaveAsPDF()));
    EXPECT_TRUE(Exists(Folder() + "/Brochure.pdf"));
    EXPECT_TRUE(action.mPackageFolders.empty());
    EXPECT_TRUE(action.GetPackagePath().IsEmpty());
    EXPECT_TRUE(action.GetLastError().IsEmpty());
}

TEST_F(SaveAsAction, ASecondExportGoesToAUniqueFolderWithItsPackageBesideIt) {
    PackageReadAction action(ExportFolder());
    Outcomes outcomes(action);
    SendRequest(cExport, Request("Press", true));
    ASSERT_EQ(cSucceeded, outcomes.mCodes);
    EXPECT_EQ(Folder() + "/Brochure.pdf", Native(action.GetSaveAsPDF()));
    EXPECT_EQ(Folder() + "/Brochure Folder", Native(action.GetPackagePath()));

    // The same export again cannot reuse Brochure.pdf, so it goes into a new folder inside the
    // export folder, the PDF keeping its leaf and the package folder beside it.
    SendRequest(cExport, Request("Press", true));
    ASSERT_EQ(Codes({11, 11}), outcomes.mCodes);
    GPathName const second = action.GetSaveAsPDF().GetBranch();
    EXPECT_EQ(Folder(), Native(second.GetBranch()));
    EXPECT_NE(Folder(), Native(second));
    EXPECT_EQ("Brochure.pdf", U8(action.GetSaveAsPDF().GetLeaf()));
    EXPECT_EQ(Native(second) + "/Brochure Folder", Native(action.GetPackagePath()));
    // The package step was handed that new folder.
    EXPECT_EQ(Native(second), action.mPackageFolders.back());
    EXPECT_TRUE(Exists(Folder() + "/Brochure.pdf")) << "a PDF is never overwritten";
}

TEST_F(SaveAsAction, AFailedStepAlwaysSaysWhyAndNeverWithAnEarlierReason) {
    struct Case {
        char const* what;
        TestAction::SaveStep save;
        TestAction::PackageStep package;
        std::string error;
    };
    // Builds a save step that sets its own error text and fails.
    auto const failWith = [](char const* text) {
        return [text](TestAction& a, GCPTSaveAsProperties const&, GPathName const&) {
            a.SetLastError(T(text));
            return false;
        };
    };
    // A save step that fails without setting any text.
    auto const failSilently = [](TestAction&, GCPTSaveAsProperties const&, GPathName const&) { return false; };
    std::vector<Case> const cases{
        {"own reason", failWith("Plug-in Error: No current document"), nullptr, "Plug-in Error: No current document"},
        {"PDF step without reason", failSilently, nullptr, "Plug-in Error: Unable to execute PDF Export command"},
        {"package step without reason", nullptr, [](TestAction&, GPathName const&) { return false; },
         "Plug-in Error: Unable to execute Create Package command"},
        {"framework exception",
         [](TestAction&, GCPTSaveAsProperties const&, GPathName const&) -> bool { throw GSimpleException(40068); },
         nullptr, "Plug-in Error: " + U8(GSimpleException(40068).GetDescription())},
        {"other exception",
         [](TestAction&, GCPTSaveAsProperties const&, GPathName const&) -> bool {
             throw std::runtime_error("disk gone");
         },
         nullptr, "Plug-in Error: disk gone"},
    };
    // One action serves every case, so a message kept from an earlier case would show up in a
    // later one.
    PackageReadAction action(ExportFolder());
    Outcomes outcomes(action);
    for (Case const& c : cases) {
        action.mSave = c.save;
        action.mPackage = c.package;
        outcomes.mCodes.clear();
        // Exceptions thrown in a step do not escape SendRequest; each becomes a failure whose
        // message is "Plug-in Error: " followed by the exception's text.
        ASSERT_NO_THROW(SendRequest(cExport, Request("Press", true))) << c.what;
        EXPECT_EQ(cFailed, outcomes.mCodes) << c.what;
        EXPECT_EQ(c.error, U8(action.GetLastError())) << c.what;
    }
}

TEST_F(SaveAsAction, AnExportThatRecordsNothingLeavesNoEarlierPathBehind) {
    PackageReadAction action(ExportFolder());
    Outcomes outcomes(action);
    SendRequest(cExport, Request("Press", true));
    ASSERT_FALSE(action.GetSaveAsPDF().IsEmpty());
    ASSERT_FALSE(action.GetPackagePath().IsEmpty());
    // Steps that report success without writing anything.
    action.mSave = [](TestAction&, GCPTSaveAsProperties const&, GPathName const&) { return true; };
    action.mPackage = [](TestAction&, GPathName const&) { return true; };
    SendRequest(cExport, Request("Press", true));
    EXPECT_EQ(Codes({11, 11}), outcomes.mCodes);
    // Paths recorded by the first export are cleared, not carried over into this one's record.
    EXPECT_TRUE(action.GetSaveAsPDF().IsEmpty());
    EXPECT_TRUE(action.GetPackagePath().IsEmpty());
    // With no PDF recorded, the package step is handed the output folder itself.
    EXPECT_EQ(Folder(), action.mPackageFolders.back()) << "without a PDF the package goes to the output folder";
}

TEST_F(SaveAsAction, AStopDuringTheExportKeepsTheRequestInUseAndEndsAsStopped) {
    PackageReadAction action(ExportFolder());
    Outcomes outcomes(action);
    std::string seenName;
    int seenRange = -1;
    // This save step sends a stop for another Trovelor while the export is still running.
    action.mSave = [&](TestAction& a, GCPTSaveAsProperties const& request, GPathName const&) {
        SendRequest(cStop, Request("Other"));
        // The request in use is the one this export began with, whole.
        seenName = U8(request.GetName());
        seenRange = request.GetHasRange();
        EXPECT_EQ(&request, a.GetRequest());
        return false;
    };
    GCPTSaveAsProperties request = Request("Press");
    request.SetPageRange(T("1"));
    SendRequest(cExport, request);
    // The export ends with the stop code; the name and range seen inside are the export's own, the
    // package name stays "Press", and the flag is clear once it is over.
    EXPECT_EQ(cStopped, outcomes.mCodes);
    EXPECT_EQ("Press", seenName);
    EXPECT_EQ(1, seenRange);
    EXPECT_EQ("Press", U8(action.GetPackageName()));
    EXPECT_FALSE(action.IsStopProcessing());

    // A stop that comes while an export still succeeds does not hide the success.
    action.mSave = [](TestAction& a, GCPTSaveAsProperties const&, GPathName const& folder) {
        SendRequest(cStop, Request("Press"));
        return a.WritePDF(folder);
    };
    outcomes.mCodes.clear();
    SendRequest(cExport, Request("Press"));
    // The successful save wins over the stop sent during it, so the code is success.
    EXPECT_EQ(cSucceeded, outcomes.mCodes);
}

TEST_F(SaveAsAction, AnExportRequestDuringAnExportIsNotRunInsideIt) {
    PackageReadAction action(ExportFolder());
    Outcomes outcomes(action);
    // The save step sends a second export request while the first export is running.
    action.mSave = [](TestAction& a, GCPTSaveAsProperties const&, GPathName const& folder) {
        SendRequest(cExport, Request("Other"));
        return a.WritePDF(folder);
    };
    SendRequest(cExport, Request("Press"));
    EXPECT_EQ(cSucceeded, outcomes.mCodes);
    // Only one save happened and the request in use is still "Press", so the nested request did
    // not run inside the first.
    EXPECT_EQ(1u, action.mSaveFolders.size());
    EXPECT_EQ("Press", U8(action.GetRequest()->GetName()));
}

TEST_F(SaveAsAction, TheOutputFolderIsTheUsersWithTheTrovelorAsOneSafeName) {
    GPathName user;
    // The user's output PDF folder, against which each per-Trovelor folder is checked.
    ASSERT_TRUE(ZARidizoTools::GetOutputPDFPath(user));
    // Names with a separator or ".." still give a single leaf directly under the user's folder,
    // the one GetSafeFolderName makes.
    for (char const* name : {"Press Ü", "../../etc", "a/b"}) {
        GPathName folder;
        ASSERT_TRUE(GCPTSaveAsAction::GetOutputFolder(T(name), folder)) << name;
        EXPECT_EQ(Native(user), Native(folder.GetBranch())) << name;
        EXPECT_EQ(U8(ZARidizoTools::GetSafeFolderName(T(name))), U8(folder.GetLeaf())) << name;
    }

    // An output folder that is not ours (here a link) fails the export before anything is made.
    std::string const native = Native(user);
    // The user's output folder is replaced by a symbolic link to the sandbox root, so
    // GetOutputFolder must refuse it, naming the native path.
    std::filesystem::remove_all(native);
    ASSERT_EQ(0, symlink(mSandbox.Root().c_str(), native.c_str()));
    ExpectExportFails("Press", "Plug-in Error: Unable to retrieve system file data: " + native +
                                       " is a symbolic link, not a folder of your own");
}

// The plug-in makes its own folder in the system's temporary folder, never that folder or anything
// above it: one that is missing, that is a file, that the user cannot write into, or where others
// could replace what is made in it ends the export with the message, which names the folder and
// what is wrong with it, and nothing is made.
TEST_F(SaveAsAction, AnUnusableTemporaryFolderEndsTheExportWithTheMessageAndMakesNothing) {
    struct Case {
        char const* what;
        char const* leaf;  // the temporary folder, in a folder of the sandbox
        int mode;          // -1: missing, -2: a file
        bool unprivileged;
        char const* reason;  // after "the folder <temporary folder>", or after the path
    };
    // The 0755 folder is made by root, and its owner could write into it, so that case is checked
    // from another user; the others run in this process.
    Case const cases[] = {
        {"a missing temporary folder", "missing/tmp", -1, false, " does not exist"},
        {"a file", "file", -2, false, " is not a folder"},
        {"one anyone may write into, not sticky", "open", 0777, false,
         " and it is not sticky (as /tmp is), so they could replace what is made in it"},
        {"one the group may write into, not sticky", "group", 0770, false,
         " and it is not sticky (as /tmp is), so they could replace what is made in it"},
        {"one the user cannot write into", "closed", 0755, true, " cannot be written into"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // The temporary folder's path inside the sandbox; in the missing case its parent does not
        // exist either.
        std::string const temporary = mSandbox.Root() + "/" + c.leaf;
        if (c.mode == -2) {
            // The file case: an empty file stands where the folder is expected.
            ASSERT_EQ(0, close(open(temporary.c_str(), O_CREAT | O_WRONLY, 0600)));
        } else if (c.mode >= 0) {
            // The folder is made private first and then given the case's mode with chmod, which
            // unlike mkdir is not narrowed by the umask, so 0777 and 0770 really are open.
            ASSERT_EQ(0, mkdir(temporary.c_str(), 0700));
            ASSERT_EQ(0, chmod(temporary.c_str(), static_cast<mode_t>(c.mode)));
        }
        ScopedEnvironment environment;
        environment.Set("TMPDIR", temporary);
        // The temp path is dropped before and after each case so the lookup follows this case's
        // TMPDIR and no later case keeps it.
        GFileSystem::RemoveSpecialPath(GFileSystem::cTempPath);
        // The subject the message begins with: a file is named by its path alone, an open folder
        // as "others may write into the folder <path>", any other as "the folder <path>"; the file
        // case thus expects "... <path> is not a folder".
        std::string const named = c.mode == -2 ? temporary
                                  : c.mode == 0777 || c.mode == 0770 ? "others may write into the folder " + temporary
                                                                       : "the folder " + temporary;
        if (c.unprivileged) {
            // Running the child as another user needs root; without it the case is reported as
            // skipped and the temp path is still dropped.
            if (!UnprivilegedChild::IsRoot()) {
                std::printf("skipped: %s needs root to run the export as another user\n", c.what);
                GFileSystem::RemoveSpecialPath(GFileSystem::cTempPath);
                continue;
            }
            // The way to the folder is open to the user the child runs as; the folder is root's.
            struct stat sandbox {};
            // The sandbox root's mode is saved, opened to 0711 so the child can pass through it
            // without listing it, and restored from the permission bits afterwards.
            ASSERT_EQ(0, stat(mSandbox.Root().c_str(), &sandbox));
            ASSERT_EQ(0, chmod(mSandbox.Root().c_str(), 0711));
            std::string const expected = "Plug-in Error: Unable to retrieve system file data: " + named + c.reason;
            // The child asks for the folder itself and returns 0 when refused with the expected
            // message, 1 when the folder was taken and 2 for any other refusal.
            int const result = UnprivilegedChild::Run([&expected] {
                GPathName folder;
                GFileSystem::FolderFault fault;
                if (GCPTSaveAsAction::GetOutputFolder(T("Press"), folder, &fault))
                    return 1;
                return U8(GCPTSaveAsAction::DescribeFolderFault(fault)) == expected ? 0 : 2;
            });
            chmod(mSandbox.Root().c_str(), sandbox.st_mode & 07777);
            EXPECT_EQ(0, result) << "1: the folder was taken; 2: not refused with: " << expected;
        } else {
            ExpectExportFails("Press", "Plug-in Error: Unable to retrieve system file data: " + named + c.reason);
        }
        GFileSystem::RemoveSpecialPath(GFileSystem::cTempPath);
        // A missing folder must not be created along with its parent, and an existing one must be
        // left empty; the file case has nothing more to check.
        if (c.mode == -1) {
            EXPECT_FALSE(Exists(mSandbox.Root() + "/missing")) << "nothing above the plug-in's folder is made";
        } else if (c.mode >= 0) {
            std::error_code error;
            EXPECT_TRUE(std::filesystem::is_empty(temporary, error)) << "nothing is made in it";
        }
    }
}

TEST_F(SaveAsAction, UniquePathsNeverNameSomethingThatStandsThereAndStayInTheirFolder) {
    struct Case {
        char const* what;
        bool pdf;
        std::string name;
        std::function<void(std::string const&)> occupy;  // given the plain result
        std::string leaf;
    };
    // Occupants for the plain path: a file, a folder, or a link whose target does not exist.
    auto const file = [](std::string const& p) { std::ofstream(p) << "old"; };
    auto const dir = [](std::string const& p) { mkdir(p.c_str(), 0700); };
    auto const dangling = [](std::string const& p) { ASSERT_EQ(0, symlink("/nonexistent/target", p.c_str())); };
    std::vector<Case> const cases{
        {"fresh PDF", true, "Brochure", nullptr, "Brochure.pdf"},
        {"existing PDF", true, "Brochure", file, "Brochure.pdf"},
        {"folder named like the PDF", true, "Brochure", dir, "Brochure.pdf"},
        {"dangling link named like the PDF", true, "Brochure", dangling, "Brochure.pdf"},
        {"name leaving the folder", true, "../../escape", nullptr, ".._.._escape.pdf"},
        {"backslash and control characters", true, "A\\B\x01\x7F", nullptr, "A_B__.pdf"},
        {"package name with a backslash", false, "A\\B Folder", nullptr, "A_B Folder"},
        {"fresh package", false, "Brochure Folder", nullptr, "Brochure Folder"},
        {"existing package", false, "Brochure Folder", dir, "Brochure Folder"},
        {"file named like the package", false, "Brochure Folder", file, "Brochure Folder"},
        {"link named like the package", false, "Brochure Folder", dangling, "Brochure Folder"},
        {"package name with separators", false, "x/../y", nullptr, "x_.._y"},
        // Too long for a file: cut at its end, the PDF's ".pdf" kept, room left for the hold.
        {"long PDF name", true, std::string(300, 'x'), nullptr, std::string(244, 'x') + ".pdf"},
        {"long PDF name taken", true, std::string(300, 'x'), file, std::string(244, 'x') + ".pdf"},
        {"long package name", false, std::string(300, 'x'), nullptr, std::string(248, 'x')},
    };
    int n = 0;
    for (Case const& c : cases) {
        // Each in a folder of its own, made by the call (two levels are missing).
        std::string const folder = Folder() + "/" + std::to_string(++n) + "/b";
        GPathName const base(T(folder));
        std::string const plain = folder + "/" + c.leaf;
        // Occupied cases make those levels first so something can be put at the plain path; a
        // mkdir on a level that already exists fails and is ignored.
        if (c.occupy) {
            mkdir((Folder()).c_str(), 0700);
            mkdir((Folder() + "/" + std::to_string(n)).c_str(), 0700);
            mkdir(folder.c_str(), 0700);
        }
        if (c.occupy)
            c.occupy(plain);
        GPathName result;
        // The hold lives to the end of the loop body, so each case's name is let go before the
        // next case runs.
        GFileSystem::NameHold hold;
        if (c.pdf)
            hold = GCPTSaveAsAction::GetUniquePDFFilePath(base, T(c.name), result);
        else
            hold = GCPTSaveAsAction::GetUniqueFolderPath(base, T(c.name), result);
        // The folder is made even when the name is free.
        EXPECT_TRUE(Exists(folder)) << c.what;
        // For the long cases the leaf is 248 characters, 244 x plus ".pdf" or 248 x for a package;
        // the hold beside it, a dot, the leaf and ".held", then has 254, within the usual 255-byte
        // name limit.
        EXPECT_EQ(c.leaf, U8(result.GetLeaf())) << c.what;
        // A free name is used as is, in the folder given.
        if (!c.occupy) {
            EXPECT_EQ(plain, Native(result)) << c.what;
            continue;
        }
        // A taken name moves into a new folder made inside the given one, keeping its leaf, and
        // whatever stood at the plain path is left in place.
        GPathName const unique = result.GetBranch();
        EXPECT_EQ(folder, Native(unique.GetBranch())) << c.what;
        EXPECT_TRUE(Exists(Native(unique))) << c.what;
        // A package's name is held by its new empty folder, a PDF's by nothing under the name.
        EXPECT_EQ(!c.pdf, Exists(Native(result))) << c.what;
        EXPECT_TRUE(Exists(plain)) << c.what << ": what stood there is left alone";
    }
}

// Two exports of one name at the same time: the first holds the name from the moment it is
// chosen, so the second cannot choose it too and later replace the first's PDF or find its package
// folder taken. A PDF's name is held beside it, never by a file under the name itself: a crash
// leaves no empty PDF that looks finished.
TEST_F(SaveAsAction, AChosenPdfNameIsHeldBesideItUntilLetGo) {
    std::string const plain = Folder() + "/Brochure.pdf";
    GPathName first;
    GPathName second;
    {
        // The first choice holds the plain name with a hidden ".held" file beside it; the PDF
        // itself is not created.
        GFileSystem::NameHold const hold = GCPTSaveAsAction::GetUniquePDFFilePath(ExportFolder(), T("Brochure"), first);
        EXPECT_TRUE(hold.IsHeld());
        EXPECT_EQ(plain, Native(first));
        EXPECT_FALSE(Exists(plain)) << "nothing under the name until the PDF is whole";
        EXPECT_TRUE(Exists(Folder() + "/.Brochure.pdf.held"));
        // While that hold lasts the name counts as taken, so the second choice moves into a new
        // folder, held there too.
        GFileSystem::NameHold const other = GCPTSaveAsAction::GetUniquePDFFilePath(ExportFolder(), T("Brochure"), second);
        EXPECT_TRUE(other.IsHeld());
        EXPECT_NE(Native(first), Native(second));
        EXPECT_EQ("Brochure.pdf", U8(second.GetLeaf()));
        EXPECT_EQ(Folder(), Native(second.GetBranch().GetBranch()));
        EXPECT_TRUE(Exists(Native(second.GetBranch()) + "/.Brochure.pdf.held")) << "held in its own folder too";
    }
    // Both holds' files are gone once the holds leave the scope.
    EXPECT_FALSE(Exists(Folder() + "/.Brochure.pdf.held"));
    EXPECT_FALSE(Exists(Native(second.GetBranch()) + "/.Brochure.pdf.held"));
    // Let go with no PDF there, the name is free again; with the PDF there, it is taken.
    GPathName again;
    {
        // Freed again, the plain name is chosen; a PDF is then written under it while the hold
        // still lasts.
        GFileSystem::NameHold const hold = GCPTSaveAsAction::GetUniquePDFFilePath(ExportFolder(), T("Brochure"), again);
        EXPECT_EQ(plain, Native(again));
        std::ofstream(plain) << "%PDF-1.4";
    }
    // The PDF now stands there, so the choice moves elsewhere and no hold file is made beside the
    // plain name.
    GFileSystem::NameHold const hold = GCPTSaveAsAction::GetUniquePDFFilePath(ExportFolder(), T("Brochure"), again);
    EXPECT_NE(plain, Native(again));
    EXPECT_FALSE(Exists(Folder() + "/.Brochure.pdf.held")) << "a name found taken is not held";
}

// The package folder's name is held by the new empty folder and by a hold beside it, which tells a
// sweep after a crash that the folder was an export's; letting the hold go leaves the folder.
TEST_F(SaveAsAction, AChosenPackageFolderIsHeldUntilTheExportFillsIt) {
    GPathName first;
    GPathName second;
    {
        // Two folders chosen for one name while both holds are alive get different paths, each
        // with a hold file beside it.
        GFileSystem::NameHold const hold = GCPTSaveAsAction::GetUniqueFolderPath(ExportFolder(), T("Brochure Folder"), first);
        GFileSystem::NameHold const other = GCPTSaveAsAction::GetUniqueFolderPath(ExportFolder(), T("Brochure Folder"), second);
        EXPECT_TRUE(hold.IsHeld());
        EXPECT_TRUE(other.IsHeld());
        EXPECT_EQ(Folder() + "/Brochure Folder", Native(first));
        EXPECT_NE(Native(first), Native(second));
        EXPECT_EQ("Brochure Folder", U8(second.GetLeaf()));
        EXPECT_TRUE(Exists(Folder() + "/.Brochure Folder.held"));
        EXPECT_TRUE(Exists(Native(second.GetBranch()) + "/.Brochure Folder.held")) << "held in its own folder too";
    }
    EXPECT_FALSE(Exists(Folder() + "/.Brochure Folder.held"));
    struct stat info {};
    // After the holds go, the first folder remains, a real folder rather than a link, and rmdir
    // succeeds only because it is empty.
    ASSERT_EQ(0, lstat(Native(first).c_str(), &info));
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(0, rmdir((Folder() + "/Brochure Folder").c_str())) << "the held folder is empty";
}

TEST_F(SaveAsAction, RecordedPathsKeepTheirCase) {
    TestAction action;
    // The second call, differing only in case, replaces the first, and the path comes back exactly
    // as last given.
    action.SetSaveAsPDF(GPathName("/out/Doc.pdf"));
    action.SetSaveAsPDF(GPathName("/out/doc.pdf"));
    EXPECT_EQ("/out/doc.pdf", Native(action.GetSaveAsPDF()));
    action.SetPackagePath(GPathName("/out/Doc Folder"));
    action.SetPackagePath(GPathName("/out/DOC Folder"));
    EXPECT_EQ("/out/DOC Folder", Native(action.GetPackagePath()));
}
