/*
 * Brings the plug-in's layers up as an ordered list of steps run by a GIDCSPBringUp, then creates
 * the two export actions, and takes them down again with the actions first and the layers after.
 * The host drives the component through UpdateActionStates and DoAction. UpdateActionStates
 * enables each export action from the front document or the active book and sets its menu name and
 * shortcut. DoAction retries a failed bring-up before an export and then runs the matching export
 * dialog. The main-window hook is installed at most once, tracked by a flag shared by the
 * bring-up's last step and DoAction, and the host's entry points run their bodies through
 * GIDCSPHostEntry::Run.
 */
#include "plugin-host/actions/GIDCSPActionComponent.h"

#include <QtCore/QScopeGuard>

#include <iterator>
#include <stdexcept>

#include "core/base/GException.h"
#include "core/support/GStdSupport.h"
#include "core/text/encodings/GUnicodeEncoding.h"
#include "hostsdk/actions/IActionManager.h"
#include "hostsdk/actions/IActionStateList.h"
#include "hostsdk/base/InterfacePtr.h"
#include "hostsdk/documents/IBookContentMgr.h"
#include "hostsdk/documents/IBookManager.h"
#include "hostsdk/session/IApplication.h"
#include "hostsdk/session/IMeasurementUnitPrefs.h"
#include "hostsdk/session/ISession.h"
#include "hostsdk/session/QueryPreferences.h"
#include "hostsdk/utils/CAlert.h"
#include "hostsdk/utils/IFrontDocumentUtils.h"
#include "hostsdk/utils/UtilsBoss.h"
#include "plugin-host/actions/GIDCSPHostEntry.h"
#include "plugin-host/actions/GIDCSPIDs.h"
#include "plugin-host/actions/GIDCSPUILayerSteps.h"
#include "plugin-host/export/GIDCSConvertMethods.h"
#include "plugin-host/export/GIDCSPHelperMethods.h"
#include "plugin-host/messages/GIDCSPMessages.h"
#include "plugin/saveas/GCPTFeatureConfiguration.h"
#include "plugin/saveas/GCPTSaveAsTool.h"
#include "printerprocessor/layers/GCCLTrovelCoreLayer.h"
#include "services/filesystem/GFileSystem.h"
#include "services/framework/GBasicFrameworkCoreLayer.h"
#include "services/paths/GPathName.h"
#include "services/preferences/GPrefFileModule.h"
#include "services/preferences/GPreferences.h"
#include "ui/export/GCSPUSaveAsAmbrelledPDFDialog.h"

namespace {

// The plug-in's folder under the user's preferences folder; RegisterOwnFolder makes it and
// InstallPreferenceFile places the file named below inside it.
constexpr char cOwnFolder[] = "Trovel_DO2024_InDesign";
// The product and its version, as the bundle's Info.plist gives it.
constexpr char cAboutText[] = "Trovel Export, version 24";
constexpr char cPluginPreferenceFile[] = "TrovelPlugins.pref";

// Each start function throws instead of returning false, so that the failure carries its reason as
// exception text.
void StartFoundation() {
    if (!GBasicFrameworkCoreLayer::Initialize())
        throw std::runtime_error("the foundation could not be started");
}

void StartTrovelCore() {
    if (!GCCLTrovelCoreLayer::Initialize())
        throw std::runtime_error("the inter-process core could not be started");
}

void RegisterStringsFolder() {
    GPathName path;
    GFileSystem::GetDllPath(path);
    // Two levels up from the library's own path, then down into the resources: for a library at
    // "A/B/C" the strings folder is "A/Resources/Strings".
    path = path.GetBranch().GetBranch() / GPathName("Resources/Strings");
    GFileSystem::AddSpecialPath(GFileSystem::cStringsPath, path);
}

void RegisterOwnFolder() {
    // Named by its path once that is known, so that the user sees where the system refused.
    std::string where = std::string("\"") + cOwnFolder + "\" in the preferences folder";
    GPathName folder;
    try {
        folder = GFileSystem::GetSpecialPath(GFileSystem::cUserPrefsPath) / GPathName(cOwnFolder);
        where = GStdSupport::ToUTF8(folder.GetNativePathString());
        // Another host process of the user may make it between the look and the creation; it counts.
        if (!GFileSystem::TryFolderExists(folder) && !GFileSystem::CreateFolder(folder) &&
            !GFileSystem::TryFolderExists(folder))
            throw std::runtime_error("it is not a folder");
    } catch (...) {
        // Read inside the handler, where the current exception exists. Every failure of the block,
        // including the "it is not a folder" one, is rethrown as one runtime_error that names the
        // folder.
        std::string const reason = DescribeCurrentException();
        throw std::runtime_error("the plug-in's folder " + where + " could not be made" +
                                 (reason.empty() ? std::string() : ": " + reason));
    }
    // Registered only after the folder is known to exist, so InstallPreferenceFile, the next step,
    // finds a real folder under cOwnFolderPath.
    GFileSystem::AddSpecialPath(GFileSystem::cOwnFolderPath, folder);
}

void InstallPreferenceFile() {
    // Depends on the "own folder" step having registered cOwnFolderPath, which is why LayerSteps
    // puts it just before this one.
    GPathName const file = GFileSystem::GetSpecialPath(GFileSystem::cOwnFolderPath) / GPathName(cPluginPreferenceFile);
    // The store owns the module from here; it writes and deletes it when the foundation stops.
    GPreferences::SetPrefModule(GPreferences::cUserLevel, new GPrefFileModule(file, GUnicodeEncoding::GetInstance()),
                                true);
}

}  // namespace

// The order carries dependencies: the preference file needs the own folder, and the hooks go into
// the Qt layer after the UI layer starts. The steps given `{}` in place of a stop function have
// none.
std::vector<GIDCSPBringUp::Step> GIDCSPActionComponent::LayerSteps(bool& handlerSet) {
    return {
            {"foundation", &StartFoundation, &GBasicFrameworkCoreLayer::Finalize, true},
            {"strings folder", &RegisterStringsFolder, {}},
            {"own folder", &RegisterOwnFolder, {}},
            {"preference file", &InstallPreferenceFile, {}},
            {"inter-process core", &StartTrovelCore, &GCCLTrovelCoreLayer::Finalize, true},
            {"UI layer", &GIDCSPUILayerSteps::Start, &GIDCSPUILayerSteps::Stop, true},
            {"modal-loop hooks", &GIDCSPUILayerSteps::InstallLoopHooks, {}},
            {"main-window hook",
             [&handlerSet] {
                 // The flag is the component's mMainWindowHandlerSet, also read by
                 // EnsureMainWindowHandlerSet. TryStart clears it after a failure, so a retried
                 // bring-up installs the hook again.
                 if (handlerSet)
                     return;
                 GIDCSPUILayerSteps::InstallMainWindowHook();
                 handlerSet = true;
             },
             {}},
    };
}

GIDCSPActionComponent::GIDCSPActionComponent(IPMUnknown* boss) : CActionComponent(boss) {
    // The host goes on without the export: they report the failure when the user picks them.
    TryStart();
}

GIDCSPActionComponent::~GIDCSPActionComponent() {
    // The actions go while the layers they use are still up.
    mDocumentAction.reset();
    mBookAction.reset();
    mBringUp.Stop();
}

// Throws from Run before any action is made. A non-null mDocumentAction therefore means the whole
// bring-up succeeded, which TryStart relies on.
void GIDCSPActionComponent::Start() {
    mBringUp.Run(LayerSteps(mMainWindowHandlerSet));
    mDocumentAction = std::make_unique<GIDCSPSaveAsAction>();
    mDocumentAction->SetActiveState(false);
    mBookAction = std::make_unique<GIDCSPExportBookAction>();
    mBookAction->SetActiveState(false);
}

bool GIDCSPActionComponent::TryStart() noexcept {
    // The actions are made last: they stand exactly while everything is up.
    if (mDocumentAction != nullptr)
        return true;
    std::string failure;
    try {
        Start();
        return true;
    } catch (...) {
        // Built here because DescribeFailure reads the exception currently being handled.
        failure = GIDCSPHostEntry::DescribeFailure("The start-up");
    }
    // Undone whole, so that a later try starts from nothing: the actions first, then the layers.
    mDocumentAction.reset();
    mBookAction.reset();
    mBringUp.Stop();
    // Cleared so that the next attempt's hook step does not skip the hook it depends on.
    mMainWindowHandlerSet = false;
    GIDCSPMessages::ShowError(failure);
    return false;
}

void GIDCSPActionComponent::UpdateActionStates(IActiveContext*, IActionStateList* list, SysPoint, IPMUnknown*) {
    // Runs the body through Run, so an exception while updating is shown to the user instead of
    // reaching the host.
    GIDCSPHostEntry::Run("Updating the export actions", [this, list] { UpdateStates(list); });
}

namespace {

// False when the utilities or the front document cannot be had; the interface pointers release
// their references when the function returns.
bool HasFrontDocument() {
    InterfacePtr<IFrontDocumentUtils> utils(UtilsBoss::QueryUtils<IFrontDocumentUtils>());
    InterfacePtr<IDocument> front(utils ? utils->QueryFrontDocument() : nullptr);
    return static_cast<bool>(front);
}

// True only for an active book with at least one content: an open book with no chapters leaves the
// book action disabled.
bool ActiveBookHasContent() {
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IBookManager> books(session, IBookManager::cDefaultIID);
    if (!books || books->GetBookCount() <= 0 || books->GetCurrentActiveBook() == nullptr)
        return false;
    InterfacePtr<IBookContentMgr> contents(books->GetCurrentActiveBook(), IBookContentMgr::cDefaultIID);
    return contents && contents->GetContentCount() > 0;
}

}  // namespace

void GIDCSPActionComponent::UpdateStates(IActionStateList* list) {
    if (list == nullptr)
        return;
    // Only the two export actions are set. Any other action in the list, such as About, is skipped
    // and keeps the state the host gave it.
    for (std::int32_t i = 0; i < list->Length(); ++i) {
        ActionID const action = list->GetNthAction(i);
        bool enabled = false;
        char const* shortcut = nullptr;
        GCPTAbstractAction const* named = nullptr;
        if (action == GIDCSPIDs::cDocumentAction) {
            // The enabled state is worked out whether or not the bring-up succeeded, so the menus
            // follow the documents even when the actions do not exist.
            enabled = HasFrontDocument();
            shortcut = "Opt+Shift+E";
            named = mDocumentAction.get();
        } else if (action == GIDCSPIDs::cBookAction) {
            enabled = ActiveBookHasContent();
            shortcut = "Opt+Shift+B";
            named = mBookAction.get();
        } else {
            continue;
        }
        list->SetNthActionState(i, enabled ? IActionStateList::cEnabled : IActionStateList::cDisabled);
        PMString name;
        if (named != nullptr)
            GIDCSConvertMethods::ConvertToPMString(named->GetName(), name);
        else  // the start-up failed: the name is had from Qt alone
            name = PMString(GCPTAbstractAction::MenuText().c_str());
        list->SetNthActionName(i, name);
        // The shortcut is added each time the states are updated, for both export actions.
        AddShortcut(action, shortcut);
    }
}

void GIDCSPActionComponent::DoAction(IActiveContext*, ActionID action, SysPoint, IPMUnknown*) {
    GIDCSPHostEntry::Run("The action", [this, action] {
        // Only the exports need the layers. About runs even when the bring-up has failed, and a
        // failed TryStart has already shown its reason before this returns.
        bool const isExport = action == GIDCSPIDs::cBookAction || action == GIDCSPIDs::cDocumentAction;
        if (isExport && !TryStart())
            return;
        if (action == GIDCSPIDs::cBookAction) {
            EnsureMainWindowHandlerSet();
            DoBookExport();
        } else if (action == GIDCSPIDs::cDocumentAction) {
            EnsureMainWindowHandlerSet();
            DoDialog();
        } else if (action == GIDCSPIDs::cAboutAction) {
            DoAbout();
        }
    });
}

// Installs the hook at most once, using the same flag the bring-up's last step sets.
void GIDCSPActionComponent::EnsureMainWindowHandlerSet() {
    if (mMainWindowHandlerSet)
        return;
    GIDCSPUILayerSteps::InstallMainWindowHook();
    mMainWindowHandlerSet = true;
}

void GIDCSPActionComponent::DoDialog() {
    using Feature = GCPTFeatureConfiguration::Feature;
    GCPTFeatureConfiguration features;
    // Only these five features are switched on; every other feature keeps the configuration's
    // default.
    for (Feature feature :
         {Feature::cFeatureIncludeSlugArea, Feature::cFeaturePrintSpreads, Feature::cFeatureBleedMarks,
          Feature::cFeatureTrimMarkWeight, Feature::cFeatureIncludeFilePackage})
        features.SetFeatureAvailable(feature, true);
    RunExportDialog(*mDocumentAction, features);
}

void GIDCSPActionComponent::DoBookExport() {
    using Feature = GCPTFeatureConfiguration::Feature;
    GCPTFeatureConfiguration features;
    for (Feature feature : {Feature::cFeatureIncludeSlugArea, Feature::cFeaturePrintSpreads,
                            Feature::cFeatureBleedMarks, Feature::cFeatureTrimMarkWeight})
        features.SetFeatureAvailable(feature, true);
    // A book is always exported whole.
    features.SetFeatureAvailable(Feature::cFeaturePageRange, false);
    // Unlike the document dialog, the book dialog turns the page range off explicitly, and it
    // turns packaging on.
    features.SetFeatureAvailable(Feature::cFeatureIncludeFilePackage, true);
    RunExportDialog(*mBookAction, features);
}

// The export runs inside the dialog's modal loop, when the dialog sends the request; only the
// active action takes it, so the action is active exactly while its dialog is open.
void GIDCSPActionComponent::RunExportDialog(GCPTSaveAsAction& action, GCPTFeatureConfiguration& features) {
    action.SetActiveState(true);
    // Deactivates on every way out, including an exception from the unit lookup, the tool, the
    // dialog or exec.
    auto const deactivate = qScopeGuard([&action] { action.SetActiveState(false); });
    // Set before the tool and the dialog are made.
    GUnitSupport::SetDefaultUnitCode(GetDefaultUnitFromInDesign());
    // The dialog refuses what the host would not take, before anything is exported.
    features.SetAdjustmentLimits(GIDCSPHelperMethods::GetHostLimits());
    // The tool gets the features by address; they belong to the caller and outlive both the tool
    // and the dialog.
    GCPTSaveAsTool tool(action, &features);
    GCSPUSaveAsAmbrelledPDFDialog dialog(action.GetTitle(), tool);
    // Blocks until the dialog closes; the guard above then makes the action inactive again.
    dialog.exec();
}

void GIDCSPActionComponent::DoAbout() {
    // A note with a single OK button.
    CAlert::ModalAlert(cAboutText, "OK", "", "", CAlert::cFirstButton, CAlert::cNoteIcon);
}

GUnitSupport::Unit GIDCSPActionComponent::UnitForHostUnitID(ClassID unit) {
    // Indexed by the class's distance from points, in the host's order.
    static GUnitSupport::Unit const cUnits[] = {GUnitSupport::cPoints, GUnitSupport::cPicas, GUnitSupport::cInches,
                                                GUnitSupport::cInches, GUnitSupport::cMillimeters};
    // For example, cPointsUnit + 1 gives index 1, which is picas. Centimetres lie outside the
    // table and are checked separately, and any other ID falls back to points.
    ClassID const index = unit - IMeasurementUnitPrefs::cPointsUnit;
    if (index < std::size(cUnits))
        return cUnits[index];
    if (unit == IMeasurementUnitPrefs::cCentimetersUnit)
        return GUnitSupport::cCentimeters;
    return GUnitSupport::cPoints;
}

GUnitSupport::Unit GIDCSPActionComponent::GetDefaultUnitFromInDesign() {
    ISession* session = GetExecutionContextSession();
    // With no session, ID 0 is passed, which takes the same path as missing preferences below.
    if (session == nullptr)
        return UnitForHostUnitID(0);
    InterfacePtr<IMeasurementUnitPrefs> units(QueryPreferences<IMeasurementUnitPrefs>(session->GetActiveContext()));
    return UnitForHostUnitID(units ? units->GetUnitClass() : 0);
}
