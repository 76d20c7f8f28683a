// The save-as tool: its request, what it sends, how it shows failures, and the package notice's
// text for old and new receivers. Notices reaching a real receiver: tests/tools.
#include "plugin/saveas/GCPTFeatureConfiguration.h"
#include "plugin/saveas/GCPTSaveAsTool.h"
#include "plugin/saveas/SaveAsFixture.h"

using namespace saveastest;
using namespace preftest;

namespace {

// This is the title and message pair the tool shows when its notice to the Trovelor finds no
// receiver.
std::pair<std::string, std::string> const cNotLaunched{
    "Export to Trovelor error", "Unable to automatically launch Trovelor. Launch the Trovelor manually and try again."};

class SaveAsTool : public SaveAsFixture {};

}  // namespace

// The tool attaches itself to its action at priority 0 when it is built and detaches when it is
// destroyed. The inner block ends the tool's life before the observer count is checked.
TEST_F(SaveAsTool, ItObservesItsActionForItsLifetime) {
    TestAction action;
    GCPTFeatureConfiguration const features;
    {
        GCPTSaveAsTool const tool(action, &features);
        ASSERT_EQ(1, action.GetObserverCount());
        EXPECT_EQ(&tool, action.GetObserverAt(0));
        EXPECT_EQ(0, action.GetPriorityAt(0));
        EXPECT_EQ(&features, tool.GetFeatureConfiguration());
    }
    EXPECT_EQ(0, action.GetObserverCount());
}

// With no printer name chosen there is no request. Settings are null, the page range is ignored,
// and ExportToPDF returns -1. The action never receives a request, nothing is notified and no
// error is shown.
TEST_F(SaveAsTool, WithoutAChosenTrovelorThereIsNothingToSend) {
    TestAction action;
    // Outcomes records every code the action notifies, so an empty list proves the export sent
    // nothing.
    Outcomes outcomes(action);
    GCPTSaveAsTool tool(action, nullptr);
    EXPECT_TRUE(tool.GetPrinterName().IsEmpty());
    EXPECT_EQ(nullptr, tool.GetPluginSettings());
    tool.SetPageRange(T("1-2"));
    EXPECT_EQ(nullptr, tool.GetRequest());
    EXPECT_EQ(-1, tool.ExportToPDF());
    EXPECT_EQ(nullptr, action.GetRequest());
    EXPECT_TRUE(outcomes.mCodes.empty());
    EXPECT_TRUE(mErrors.empty());
}

// Each call to SetPrinterName builds a new request. The range and the user setting from the choice
// of "Press" are gone once "Proof Ü" is chosen.
TEST_F(SaveAsTool, EachChoiceMakesAFreshRequestThatTheActionReceives) {
    TestAction action;
    GCPTSaveAsTool tool(action, nullptr);
    tool.SetPrinterName(T("Press"));
    tool.GetPluginSettings()->SetUserSettingEnable(true);
    tool.SetPageRange(T("3-"));
    EXPECT_EQ(1, tool.GetRequest()->GetHasRange());

    // A name beyond ASCII has to round-trip through the request unchanged.
    tool.SetPrinterName(T("Proof Ü"));
    EXPECT_EQ("Proof Ü", U8(tool.GetPrinterName()));
    EXPECT_EQ(0, tool.GetRequest()->GetHasRange());
    EXPECT_FALSE(tool.GetPluginSettings()->IsUserSettingEnabled());
    tool.GetPluginSettings()->SetMarkBleedAllow(true);
    tool.SetPageRange(T("2, 4-5"));

    // The export still returns 0 even though the unregistered Trovelor has no job options. The
    // failure is reported only through the error shown.
    EXPECT_EQ(0, tool.ExportToPDF());
    // This is the request the action was handed. It must carry the latest name, the range and the
    // mark choice.
    GCPTSaveAsProperties const* copy = action.GetRequest();
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ("Proof Ü", U8(copy->GetName()));
    EXPECT_EQ(1, copy->GetHasRange());
    EXPECT_EQ("2, 4-5", U8(copy->GetRange()));
    EXPECT_TRUE(copy->GetPluginSettings()->IsMarkBleedAllowed());
    // The Trovelor is not registered: no job options, and the tool shows why.
    EXPECT_EQ(Shown({{"Export to Trovelor error", "Unable to retrieve PDF setting: Proof Ü"}}), mErrors);
}

// The tool is fed a failure and a success from an action it does not belong to, then a stop and an
// unknown code 42 from its own action. None of these may show anything. Only a failure from its
// own action shows that action's last error.
TEST_F(SaveAsTool, ItReactsOnlyToItsOwnActionAndNotToAStop) {
    TestAction action;
    TestAction other;
    GCPTSaveAsTool tool(action, nullptr);
    tool.SetPrinterName(T("Press"));
    // Attaching the tool to a second action makes it receive that action's notices too, so only a
    // check of the sender can keep them out.
    other.Attach(&tool, 0);
    other.SetLastError(T("not mine"));
    other.Notify(GCPTSaveAsAction::cExportFailed);
    other.Notify(GCPTSaveAsAction::cExportSucceeded);
    action.Notify(GCPTSaveAsAction::cExportStopped);
    action.Notify(42);
    EXPECT_TRUE(mErrors.empty());
    action.SetLastError(T("Plug-in Error: Invalid document."));
    action.Notify(GCPTSaveAsAction::cExportFailed);
    EXPECT_EQ(Shown({{"Export to Trovelor error", "Plug-in Error: Invalid document."}}), mErrors);
}

// PackageReadAction exports into the sandbox through its own steps, and the file package is
// included. The package gets made and its path is recorded. With no receiver listening, exactly
// one launch error appears.
TEST_F(SaveAsTool, AnUndeliveredNoticeIsShownOnceAndTheSecondIsNotTried) {
    PackageReadAction action(ExportFolder());
    GCPTSaveAsTool tool(action, nullptr);
    tool.SetPrinterName(T("Press"));
    tool.GetPluginSettings()->IncludeFilePackage(true);
    EXPECT_EQ(0, tool.ExportToPDF());  // nobody listens
    EXPECT_FALSE(action.GetPackagePath().IsEmpty());
    EXPECT_EQ(Shown({cNotLaunched}), mErrors);
}

// The save step reports success but never records a PDF file. Only the launch error is shown,
// once.
TEST_F(SaveAsTool, ASuccessWithoutARecordedFileIsNotAnnouncedAsAJob) {
    PackageReadAction action(ExportFolder());
    action.mSave = [](TestAction&, GCPTSaveAsProperties const&, GPathName const&) { return true; };
    GCPTSaveAsTool tool(action, nullptr);
    tool.SetPrinterName(T("Press"));
    tool.ExportToPDF();
    EXPECT_EQ(Shown({cNotLaunched}), mErrors);
}

// Builds 666 and 637640 and above get a file URL. The neighbouring builds 665, 667 and 637639, as
// well as 0, get the plain path.
TEST_F(SaveAsTool, NewerReceiversGetThePackageAsAMarkedFileURL) {
    struct Case {
        int build;
        bool url;
    };
    for (Case const& c : {Case{0, false}, Case{665, false}, Case{666, true}, Case{667, false}, Case{637639, false},
                          Case{637640, true}, Case{700000, true}}) {
        std::string const text = U8(GCPTSaveAsTool::GetPackageNoticeText(P("/tmp/a b Folder"), c.build));
        EXPECT_EQ(c.url ? "file:///tmp/a%20b%20Folder?isinddpkg=true" : "/tmp/a b Folder", text) << c.build;
    }
    // Characters of the URL's own syntax and beyond ASCII stay inside the path.
    GString const url = GCPTSaveAsTool::GetPackageNoticeText(P("/tmp/50% ?#Ü&x=y Folder"), 637640);
    // Each special character is percent-encoded: "%" becomes %25, a space becomes %20, "?" becomes
    // %3F and "#" becomes %23. "Ü" becomes its two UTF-8 bytes, %C3%9C. "&" and "=" are kept as
    // they are.
    EXPECT_EQ("file:///tmp/50%25%20%3F%23%C3%9C&x=y%20Folder?isinddpkg=true", U8(url));
    // Sent as a path, the text arrives as it is.
    EXPECT_EQ(U8(url), U8(GPathName(url).GetNativePathString()));
}
