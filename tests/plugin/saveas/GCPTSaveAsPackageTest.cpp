// The export request and the real export over Trovelor packages made by the printer-processor
// side's writer and registered in the private user's registry: what a request reads from a
// package, and how the action's own export ends with one.
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

#include "plugin/paths/GCPTTemporaryFolder.h"
#include "plugin/saveas/GCPTSaveAsProperties.h"
#include "plugin/saveas/GCPTSaveAsTool.h"
#include "plugin/saveas/SaveAsFixture.h"
#include "printerprocessor/packages/GPPTrovelorPackage.h"
#include "services/preferences/GPreferences.h"
#include "support/PrivateMounts.h"
#include "support/TrovelorPackages.h"

using namespace saveastest;
using namespace preftest;

namespace {

std::string const cJobOptions = "<< /CompatibilityLevel 1.4 /PDFXSetBleedBoxToMediaBox true >>\n";

enum class Shape { cWhole, cDamagedSettings, cDamagedJobOptions, cNoPrinterFile };

class SaveAsPackage : public SaveAsFixture {
protected:
    // Registers name with a package of that shape (job options, then the settings of
    // AddSettings) and build number; the package's native path.
    static std::string Make(std::string const& name, Shape shape, int build) {
        GPPTrovelorPackageWriter writer;
        if (shape != Shape::cNoPrinterFile)
            writer.AddPrinterFile("Press.joboptions", cJobOptions);
        packagetest::AddSettings(writer);
        GPathName const package = GPPTrovelorPackageWriter::GetPackagePath(T("GUID-" + name));
        std::string error;
        EXPECT_TRUE(writer.Write(package, error)) << error;
        EXPECT_TRUE(GPPTrovelorPackageWriter::Register(T(name), package, build, T("Press")));
        std::string const path = Native(package);
        if (shape == Shape::cDamagedSettings)
            packagetest::DamageEntry(path, GPPTrovelorPackage::cProjectPrefsEntry);
        if (shape == Shape::cDamagedJobOptions)
            packagetest::DamageEntry(path, "PrinterFiles/Press.joboptions");
        return path;
    }

    static int GroupCount(GCPTSaveAsProperties const& request) {
        GTable<GBuffer> groups;
        request.GetProjectPreferences().GetGroupNames(groups);
        return int(groups.GetCount());
    }
};

struct RequestCase {
    char const* what;
    Shape shape;
    int build;
    bool jobOptions;
    bool settings;
};

}  // namespace

TEST_F(SaveAsPackage, ARequestTakesWhatItsPackageHoldsAndTheRegistrysBuildNumber) {
    RequestCase const cases[] = {
        {"whole", Shape::cWhole, 637640, true, true},
        // The build number comes from the registry whether or not the package could be read.
        {"damaged settings", Shape::cDamagedSettings, 665, true, false},
        {"damaged job options", Shape::cDamagedJobOptions, 637639, false, true},
        {"no printer file", Shape::cNoPrinterFile, 12, false, true},
    };
    for (RequestCase const& c : cases) {
        std::string const name = std::string("Press ") + c.what;
        Make(name, c.shape, c.build);
        // By name (a registry read), and as a registry read listed it: the same request.
        GTable<ZARidizoTools::PluginTrovelor> listed;
        ZARidizoTools::GetPluginTrovelors(listed);
        for (bool asListed : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (asListed ? ", as listed" : ", by name"));
            ZARidizoTools::PluginTrovelor const* found = nullptr;
            for (ZARidizoTools::PluginTrovelor const& trovelor : listed)
                if (U8(trovelor.name) == name)
                    found = &trovelor;
            ASSERT_NE(nullptr, found);
            GCPTSaveAsProperties const request =
                asListed ? GCPTSaveAsProperties(*found) : GCPTSaveAsProperties(T(name));
            EXPECT_EQ(name, U8(request.GetName()));
            EXPECT_EQ(c.build, request.GetBuildNumber());
            ASSERT_EQ(c.jobOptions, !request.GetJobOptions().IsEmpty());
            if (c.jobOptions) {
                EXPECT_EQ(cJobOptions, packagetest::ReadBytes(Native(request.GetJobOptions())));
            }
            if (c.settings) {
                EXPECT_EQ(2.5, request.GetPluginSettings()->GetMarkOffset());
            } else {
                EXPECT_EQ(0, GroupCount(request));
            }
            EXPECT_EQ(0, request.GetHasRange());
        }
    }
}

// The export dialog's first choice is made right after its list was read: while the tool holds
// that list it reads the listed package; once it lets go, the registry decides again.
TEST_F(SaveAsPackage, AToolWithAListTakesTheListedPackage) {
    Make("Press", Shape::cWhole, 637640);
    GTable<ZARidizoTools::PluginTrovelor> listed;
    ZARidizoTools::GetPluginTrovelors(listed);
    ASSERT_EQ(1, listed.GetCount());
    std::vector<ZARidizoTools::PluginTrovelor> const list{listed[0]};
    // Registered again behind the list's back, with another build number.
    Make("Press", Shape::cNoPrinterFile, 12);
    TestAction action;
    GCPTSaveAsTool tool(action, nullptr);
    tool.SetListedTrovelors(&list);
    tool.SetPrinterName(T("Press"));
    ASSERT_NE(nullptr, tool.GetPluginSettings());
    EXPECT_EQ(637640, tool.GetRequest()->GetBuildNumber());
    tool.SetListedTrovelors(nullptr);
    tool.SetPrinterName(T("Press"));
    EXPECT_EQ(12, tool.GetRequest()->GetBuildNumber());
}

TEST_F(SaveAsPackage, ACopyCarriesChangedSettingsWithoutReadingThePackageAgain) {
    std::string const package = Make("Press", Shape::cWhole, 700000);
    GCPTSaveAsProperties request(T("Press"));
    request.GetPluginSettings()->SetMarkOffset(7.0);
    request.GetPluginSettings()->IncludeFilePackage(true);
    // A copy that read the package again would come out empty.
    ASSERT_EQ(0, unlink(package.c_str()));
    GCPTSaveAsProperties const copy(request);
    EXPECT_EQ(7.0, copy.GetPluginSettings()->GetMarkOffset());
    EXPECT_TRUE(copy.GetPluginSettings()->IsFilePackageIncluded());
    EXPECT_EQ(700000, copy.GetBuildNumber());
    EXPECT_EQ(U8(request.GetJobOptions().GetNativePathString()), U8(copy.GetJobOptions().GetNativePathString()));
    EXPECT_EQ(cJobOptions, packagetest::ReadBytes(Native(copy.GetJobOptions())));
}

namespace {

enum class Step { cWrite, cStop, cFail, cThrow, cPackageFails };

struct ExportCase {
    char const* what;
    Shape shape;
    Step step;
    std::vector<int> outcomes;
    char const* error;  // "" when none
    bool stepRan;
};

}  // namespace

// However the export ends, it loads the job options of the request (the package is read once,
// when the request is made; its job options are written out when the export asks for them), and
// once the request is let go no folder of that read is left, nor a record of one.
TEST_F(SaveAsPackage, TheActionsOwnExportEndsByWhatThePackageGivesIt) {
    std::vector<int> const failed{GCPTSaveAsAction::cExportFailed};
    ExportCase const cases[] = {
        {"whole", Shape::cWhole, Step::cWrite, {GCPTSaveAsAction::cExportSucceeded}, "", true},
        // Only the job options are needed to export.
        {"damaged settings", Shape::cDamagedSettings, Step::cWrite, {GCPTSaveAsAction::cExportSucceeded}, "", true},
        {"stopped", Shape::cWhole, Step::cStop, {GCPTSaveAsAction::cExportStopped}, "", true},
        {"pdf fails", Shape::cWhole, Step::cFail, failed, "Plug-in Error: Unable to execute PDF Export command", true},
        {"pdf throws", Shape::cWhole, Step::cThrow, failed, "Plug-in Error: Unable to execute PDF Export command", true},
        {"package fails", Shape::cWhole, Step::cPackageFails, failed,
         "Plug-in Error: Unable to execute Create Package command", true},
        {"no printer file", Shape::cNoPrinterFile, Step::cWrite, failed,
         "Unable to retrieve PDF setting: Press no printer file", false},
        {"damaged job options", Shape::cDamagedJobOptions, Step::cWrite, failed,
         "Unable to retrieve PDF setting: Press damaged job options", false},
    };
    for (ExportCase const& c : cases) {
        SCOPED_TRACE(c.what);
        std::string const name = std::string("Press ") + c.what;
        Make(name, c.shape, 637640);
        TestAction action;
        Outcomes outcomes(action);
        std::string seenJobOptions;
        int foldersInStep = -1;
        action.mSave = [&](TestAction& self, GCPTSaveAsProperties const& request, GPathName const& folder) {
            seenJobOptions = packagetest::ReadBytes(Native(request.GetJobOptions()));
            foldersInStep = packagetest::PackageFolders();
            switch (c.step) {
            case Step::cStop:
                SendRequest(GCPTSaveAsAction::cStopRequestSignal, request);
                return false;
            case Step::cFail:
                return false;
            case Step::cThrow:
                throw 1;
            default:
                return self.WritePDF(folder);
            }
        };
        if (c.step == Step::cPackageFails)
            action.mPackage = [](TestAction&, GPathName const&) { return false; };
        {
            GCPTSaveAsProperties request(T(name));
            request.GetPluginSettings()->IncludeFilePackage(true);
            EXPECT_EQ(0, packagetest::PackageFolders()) << "written before it was asked for";
            SendRequest(GCPTSaveAsAction::cExportRequestSignal, request);
            // The sender's request still holds its job options; the action's copy has let go.
            EXPECT_EQ(c.stepRan, !request.GetJobOptions().IsEmpty());
            ASSERT_NE(nullptr, action.GetRequest());
            EXPECT_TRUE(action.GetRequest()->GetJobOptions().IsEmpty());
        }
        EXPECT_EQ(0, packagetest::PackageFolders()) << "left behind";
        GTable<GBuffer> recorded;
        GPreferences::GetPrefModule(GPreferences::cUserLevel)->GetGroupPreferences(GBuffer("SmartFileList"), recorded);
        EXPECT_LE(recorded.GetCount(), 1) << "only MaxCount";
        EXPECT_EQ(c.outcomes, outcomes.mCodes);
        EXPECT_EQ(c.stepRan ? 1u : 0u, action.mSaveFolders.size());
        if (c.stepRan) {
            EXPECT_EQ(cJobOptions, seenJobOptions);
            EXPECT_EQ(1, foldersInStep) << "the package was read again";
        }
        if (c.outcomes.front() == GCPTSaveAsAction::cExportFailed) {
            EXPECT_EQ(c.error, U8(action.GetLastError()));
            // A failed export leaves nothing: the PDF of one whose package failed goes too.
            EXPECT_TRUE(action.GetSaveAsPDF().IsEmpty());
            EXPECT_TRUE(action.GetPackagePath().IsEmpty());
            GPathName folder;
            if (c.stepRan && GCPTSaveAsAction::GetOutputFolder(T(name), folder)) {
                std::error_code error;
                EXPECT_TRUE(std::filesystem::is_empty(Native(folder), error)) << Native(folder);
            }
            continue;
        }
        if (c.step == Step::cStop) {
            EXPECT_TRUE(action.mPackageFolders.empty());
            EXPECT_FALSE(action.IsStopProcessing());
            continue;
        }
        EXPECT_TRUE(action.GetLastError().IsEmpty());
        GPathName folder;
        ASSERT_TRUE(GCPTSaveAsAction::GetOutputFolder(T(name), folder));
        EXPECT_EQ(Native(folder) + "/Brochure.pdf", Native(action.GetSaveAsPDF()));
        EXPECT_EQ("%PDF-1.4\n", packagetest::ReadBytes(Native(action.GetSaveAsPDF())));
        EXPECT_EQ(Native(folder) + "/Brochure Folder", Native(action.GetPackagePath()));
    }
}

// The job options are written out when first asked for, from the package as it was when the
// request was made: removing, replacing or overwriting the package in place meanwhile changes
// nothing, for the request and for a copy made before or after.
TEST_F(SaveAsPackage, TheJobOptionsAreThoseOfThePackageAsTheRequestFoundIt) {
    enum class Change { cRemoved, cReplaced, cOverwritten };
    for (Change const change : {Change::cRemoved, Change::cReplaced, Change::cOverwritten}) {
        SCOPED_TRACE(int(change));
        std::string const name = "Press " + std::to_string(int(change));
        std::string const path = Make(name, Shape::cWhole, 637640);
        GCPTSaveAsProperties request(T(name));
        GCPTSaveAsProperties const early(request);
        EXPECT_EQ(0, packagetest::PackageFolders());
        std::string const other = packagetest::ReadBytes(Make("Other " + std::to_string(int(change)), Shape::cNoPrinterFile, 1));
        switch (change) {
        case Change::cRemoved:
            ASSERT_EQ(0, unlink(path.c_str()));
            break;
        case Change::cReplaced:
            Make(name, Shape::cNoPrinterFile, 637640);
            break;
        case Change::cOverwritten: {
            FILE* file = fopen(path.c_str(), "r+");
            ASSERT_NE(nullptr, file);
            ASSERT_EQ(other.size(), fwrite(other.data(), 1, other.size(), file));
            ASSERT_EQ(0, fclose(file));
            ASSERT_EQ(0, truncate(path.c_str(), off_t(other.size())));
            break;
        }
        }
        GCPTSaveAsProperties const late(request);
        EXPECT_EQ(cJobOptions, packagetest::ReadBytes(Native(late.GetJobOptions())));
        EXPECT_EQ(Native(late.GetJobOptions()), Native(early.GetJobOptions()));
        EXPECT_EQ(Native(late.GetJobOptions()), Native(request.GetJobOptions()));
        EXPECT_EQ(1, packagetest::PackageFolders());
        request.ReleaseJobOptions();
        EXPECT_TRUE(request.GetJobOptions().IsEmpty());
        EXPECT_EQ(cJobOptions, packagetest::ReadBytes(Native(early.GetJobOptions())));
    }
    EXPECT_EQ(0, packagetest::PackageFolders());
}

// A request made before its Trovelor's package was in place has no job options: the export says
// so rather than reading the package behind the request's back.
TEST_F(SaveAsPackage, AnExportUsesTheJobOptionsOfItsRequestOnly) {
    RegisterTrovelor("Press late");
    GCPTSaveAsProperties request(T("Press late"));
    ASSERT_TRUE(request.GetJobOptions().IsEmpty());
    Make("Press late", Shape::cWhole, 637640);
    TestAction action;
    Outcomes outcomes(action);
    SendRequest(GCPTSaveAsAction::cExportRequestSignal, request);
    EXPECT_EQ(std::vector<int>{GCPTSaveAsAction::cExportFailed}, outcomes.mCodes);
    EXPECT_EQ("Unable to retrieve PDF setting: Press late", U8(action.GetLastError()));
    EXPECT_EQ(0, packagetest::PackageFolders());
}

// A temporary folder on a disk with no inode or no byte left: the job options cannot be taken out,
// and the user reads the disk's refusal, not a fault of the Trovelor.
TEST_F(SaveAsPackage, JobOptionsTheDiskRefusesAreReportedWithTheSystemsReason) {
    struct Case {
        char const* what;
        char const* options;
        bool bytes;  // filled with bytes, else with empty files
        char const* reason;
    } const cases[] = {
        {"no inode left", "nr_inodes=16", false, "Unique file or folder can't be created: Disk or volume full"},
        {"no byte left", "size=16k", true, "No space left on device"},
    };
    Make("Press", Shape::cWhole, 637640);
    char const* temporary = getenv("TMPDIR");
    ASSERT_NE(nullptr, temporary);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        RUN_WITH_PRIVATE_MOUNTS([&] {
            ASSERT_TRUE(PrivateMounts::MountTemporary(temporary, c.options));
            // The folders the export needs first are there: only the extraction meets the full disk.
            ASSERT_FALSE(GCPTTemporaryFolder::GetInstanceFolder().IsEmpty());
            GPathName output;
            ASSERT_TRUE(GCPTSaveAsAction::GetOutputFolder(T("Press"), output));
            std::string const fill = std::string(temporary) + "/fill";
            if (c.bytes) {
                int const fd = open(fill.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
                std::string const block(4096, 'x');
                while (write(fd, block.data(), block.size()) > 0) {
                }
                close(fd);
            } else {
                for (int i = 0; open((fill + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600) >= 0; ++i) {
                }
            }
            TestAction action;
            Outcomes outcomes(action);
            GCPTSaveAsProperties request(T("Press"));
            SendRequest(GCPTSaveAsAction::cExportRequestSignal, request);
            EXPECT_EQ(std::vector<int>{GCPTSaveAsAction::cExportFailed}, outcomes.mCodes);
            EXPECT_EQ(std::string("Unable to write the PDF settings of Press into the temporary folder: ") + c.reason,
                      U8(action.GetLastError()));
            EXPECT_TRUE(action.mSaveFolders.empty());
        });
    }
}
