// A small plug-in for the stand-in host's tests, built as the bundle TestHost.plugin. It uses the
// host the way the real plug-in does: a start-up service that adds two actions with menu items
// when the host does not know them yet (two start-up classes share it, so the second start-up
// must add nothing), and an action component that enables the document action with a front
// document and the book action with a current book that has chapters, gives them shortcuts,
// and runs them: nested modal states, the measurement unit and alerts. TROVEL_TEST_PLUGIN names
// misbehaviours for the host to catch: "leak" keeps a reference, "throw" throws from an action,
// "out-of-order" releases nested modal states in the wrong order, "keep-modal" keeps one. With
// TROVEL_TEST_PDF set, the document action then exports the front document (saved first when it
// is untitled) to that file, and the book action sets the session's PDF preferences (crop marks)
// and exports the whole current book there.
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "hostsdk/actions/IActionManager.h"
#include "hostsdk/actions/IMenuManager.h"
#include "hostsdk/actions/IStartupShutdownService.h"
#include "hostsdk/base/IPDFExportPrefs.h"
#include "hostsdk/base/InterfacePtr.h"
#include "hostsdk/boss/InterfaceFactory.h"
#include "hostsdk/boss/PlugIn.h"
#include "hostsdk/commands/CmdUtils.h"
#include "hostsdk/commands/IBookExportData.h"
#include "hostsdk/commands/IPDFExportData.h"
#include "hostsdk/commands/ISysFileData.h"
#include "hostsdk/documents/IBookContentMgr.h"
#include "hostsdk/documents/IBookManager.h"
#include "hostsdk/documents/IPageList.h"
#include "hostsdk/session/IApplication.h"
#include "hostsdk/session/IMeasurementUnitPrefs.h"
#include "hostsdk/session/ISession.h"
#include "hostsdk/session/QueryPreferences.h"
#include "hostsdk/utils/CActionComponent.h"
#include "hostsdk/utils/CAlert.h"
#include "hostsdk/utils/IDocumentUtils.h"
#include "hostsdk/utils/IFrontDocumentUtils.h"
#include "hostsdk/utils/IModalDialogUtils.h"
#include "hostsdk/utils/UtilsBoss.h"

namespace {

// Identifiers the host uses to match this bundle's classes, implementations and actions. The class
// and implementation IDs must agree with the PlugIn table at the end, and the action IDs are the
// ones the component below compares against.
constexpr PluginID cPlugIn = 0x7A0000;
constexpr ClassID cComponentClass = 0x7A0000;
constexpr ClassID cStartupClass = 0x7A0001;
constexpr ClassID cSecondStartupClass = 0x7A0002;
constexpr ImplementationID cComponentImpl = 0x7A0000;
constexpr ImplementationID cStartupImpl = 0x7A0003;
constexpr ActionID cDocumentAction = 0x7A0004;
constexpr ActionID cBookAction = 0x7A0006;

// Wraps both the environment list and the wanted name in commas, so only a whole entry matches.
// For example, with TROVEL_TEST_PLUGIN set to "leak,keep-modal", the string ",leak,keep-modal,"
// contains ",leak," but not ",keep,". An unset variable means no misbehaviour.
bool Misbehaves(const std::string& how) {
    const char* list = std::getenv("TROVEL_TEST_PLUGIN");
    return list != nullptr && ("," + std::string(list) + ",").find("," + how + ",") != std::string::npos;
}

// One action to register at start-up: its ID, the area string passed to AddAction, the menu path
// given to AddMenuItem and the position within that menu.
struct ActionSetup {
    ActionID action;
    const char* area;
    const char* menu;
    PMReal position;
};

const ActionSetup cActions[] = {{cDocumentAction, "KBSCE File menu", "Main:&File", 1301.0},
                                {cBookAction, "KBSCE Palette Menus: Book: ", "BookPanelPopup", 1101.0}};

class TestStartup : public CPMUnknown<IStartupShutdownService> {
public:
    explicit TestStartup(IPMUnknown* boss) : CPMUnknown<IStartupShutdownService>(boss) {}

    // Registers each table action under cComponentClass, so the host sends that action's updates
    // and runs to TestComponent, then adds its menu item. A missing session, application, action
    // manager or menu manager ends start-up with nothing added. An action the host already knows
    // is skipped together with its menu item, so when the second start-up class runs this same
    // code, nothing is added twice.
    void Startup() override {
        ISession* session = GetExecutionContextSession();
        if (session == nullptr)
            return;
        InterfacePtr<IApplication> application(session->QueryApplication());
        if (!application)
            return;
        InterfacePtr<IActionManager> actions(application->QueryActionManager());
        // The menu manager is taken from the action manager's boss, not from the application.
        InterfacePtr<IMenuManager> menus(actions.get(), IMenuManager::cDefaultIID);
        if (!actions || !menus)
            return;
        for (const ActionSetup& setup : cActions) {
            if (actions->IsValidAction(setup.action))
                continue;
            actions->AddAction(cComponentClass, setup.action, PMString(), setup.area, 0, 1, 0, 1);
            menus->AddMenuItem(setup.action, setup.menu, setup.position, 0);
        }
    }
    void Shutdown() override {}
};

// True only when the front-document utility exists and returns a document; the InterfacePtr
// releases that document on return.
bool HasFrontDocument() {
    InterfacePtr<IFrontDocumentUtils> utils(UtilsBoss::QueryUtils<IFrontDocumentUtils>());
    InterfacePtr<IDocument> front(utils ? utils->QueryFrontDocument() : nullptr);
    return static_cast<bool>(front);
}

// Returns 0 when the session has no book manager, no open books or no active book, or when the
// book has no content manager; any of these keeps the book action disabled.
std::int32_t CurrentBookChapters() {
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IBookManager> books(session, IBookManager::cDefaultIID);
    if (!books || books->GetBookCount() <= 0 || books->GetCurrentActiveBook() == nullptr)
        return 0;
    InterfacePtr<IBookContentMgr> contents(books->GetCurrentActiveBook(), IBookContentMgr::cDefaultIID);
    return contents ? contents->GetContentCount() : 0;
}

class TestComponent : public CActionComponent {
public:
    explicit TestComponent(IPMUnknown* boss) : CActionComponent(boss) {}

    // Only the two test actions are touched; any other action in the list keeps the state the host
    // gave it. Each update sets the state, menu name and shortcut again, so closing the document
    // or emptying the book since the last update disables the action.
    void UpdateActionStates(IActiveContext*, IActionStateList* list, SysPoint, IPMUnknown*) override {
        for (std::int32_t i = 0; i < list->Length(); ++i) {
            const ActionID action = list->GetNthAction(i);
            if (action == cDocumentAction) {
                list->SetNthActionState(i, HasFrontDocument() ? IActionStateList::cEnabled : IActionStateList::cDisabled);
                list->SetNthActionName(i, "Export Document...");
                AddShortcut(action, "Opt+Shift+E");
            } else if (action == cBookAction) {
                list->SetNthActionState(i, CurrentBookChapters() > 0 ? IActionStateList::cEnabled : IActionStateList::cDisabled);
                list->SetNthActionName(i, "Export Book...");
                AddShortcut(action, "Opt+Shift+B");
            }
        }
    }

    // The throw and leak checks run first, so a throwing action shows no alert, and a leaking one
    // adds a session reference that is never released. Each action then shows its own alert or
    // dialogs. Only when TROVEL_TEST_PDF is set does it also export, and the result is reported in
    // a further alert.
    void DoAction(IActiveContext* context, ActionID action, SysPoint, IPMUnknown*) override {
        if (Misbehaves("throw"))
            throw std::runtime_error("the test plug-in throws");
        if (Misbehaves("leak"))
            GetExecutionContextSession()->AddRef();
        if (action == cPlugIn)
            CAlert::ModalAlert("TestHost version 24", "OK", "", "", 1, 1);
        else if (action == cDocumentAction)
            RunDialogs(context);
        else if (action == cBookAction)
            CAlert::ModalAlert(("Book of " + std::to_string(CurrentBookChapters()) + " chapters").c_str(), "OK", "", "", 1, 1);
        const char* pdf = std::getenv("TROVEL_TEST_PDF");
        if (pdf == nullptr)
            return;
        // The book action exports the book; every other action, including the one matching
        // cPlugIn's ID, exports the front document.
        const ErrorCode result = action == cBookAction ? ExportBook(pdf) : ExportFrontDocument(pdf);
        CAlert::ModalAlert(result == cSuccess ? "Exported" : "Not exported", "OK", "", "", 1, 1);
    }

private:
    // Returns cFailure when there is no front document or document utility, or when an unsaved
    // document cannot be saved; an already saved document is exported as it is. Every page goes
    // into the list in page-list order, so a three-page document gives a UIDList of three UIDs in
    // the document's database.
    static ErrorCode ExportFrontDocument(const char* pdf) {
        InterfacePtr<IFrontDocumentUtils> front(UtilsBoss::QueryUtils<IFrontDocumentUtils>());
        InterfacePtr<IDocument> document(front ? front->QueryFrontDocument() : nullptr);
        InterfacePtr<IDocumentUtils> documents(UtilsBoss::QueryUtils<IDocumentUtils>());
        if (!document || !documents || (!document->IsSaved() && documents->DoSave(document.get()) != cSuccess))
            return cFailure;
        InterfacePtr<ICommand> command(CmdUtils::CreateCommand(0x2505));
        InterfacePtr<ISysFileData> file(command.get(), ISysFileData::cDefaultIID);
        InterfacePtr<IPDFExportData> data(command.get(), IPDFExportData::cDefaultIID);
        InterfacePtr<IPageList> pageList(document.get(), IPageList::cDefaultIID);
        if (!file || !data || !pageList)
            return cFailure;
        file->Set(IDFile(PMString(pdf)));
        UIDList pages(document->GetDocDataBase());
        for (std::int32_t i = 0; i < pageList->GetPageCount(); ++i)
            pages.Append(pageList->GetNthPageUID(i));
        data->SetPageUIDList(pages, false);
        return CmdUtils::ProcessCommand(command.get());
    }

    // Sets crop marks through the preferences command, then points the export command at the
    // active book's file and the given output file in PDF format.
    static ErrorCode ExportBook(const char* pdf) {
        InterfacePtr<ICommand> setPrefs(CmdUtils::CreateCommand(0x2507));
        InterfacePtr<IPDFExportPrefs> prefs(setPrefs.get(), IPDFExportPrefs::cDefaultIID);
        if (!prefs)
            return cFailure;
        prefs->SetCropMarks(true);
        InterfacePtr<IBookManager> books(GetExecutionContextSession(), IBookManager::cDefaultIID);
        IBook* book = books ? books->GetCurrentActiveBook() : nullptr;
        InterfacePtr<ICommand> command(CmdUtils::CreateCommand(0x1001B));
        InterfacePtr<IBookExportData> data(command.get(), IBookExportData::cDefaultIID);
        // The preferences command is processed before the book and export data are checked. So
        // crop marks are turned on in the session even when there is no active book and the export
        // then returns cFailure.
        if (CmdUtils::ProcessCommand(setPrefs.get()) != cSuccess || book == nullptr || !data)
            return cFailure;
        data->SetBookFile(book->GetFile());
        data->SetContents(UIDList(), true);
        data->SetOutputFile(IDFile(PMString(pdf)), true);
        data->SetExportFormat(IBookExportData::cPDFFormat);
        data->SetUIFlags(0xFF);
        return CmdUtils::ProcessCommand(command.get());
    }

    // Two nested modal loops, as a dialog that opens a message box; the inner one shows the unit.
    static void RunDialogs(IActiveContext* context) {
        InterfacePtr<IModalDialogUtils> modal(UtilsBoss::QueryUtils<IModalDialogUtils>());
        if (!modal)
            return;
        // States are acquired outer first and released inner first, like nested loops. With
        // keep-modal the method returns while both states are still held; with out-of-order they
        // are swapped, so the outer state is released before the inner one.
        void* outer = modal->AcquireModalDialogState();
        void* inner = modal->AcquireModalDialogState();
        InterfacePtr<IMeasurementUnitPrefs> units(QueryPreferences<IMeasurementUnitPrefs>(context));
        // Without measurement preferences the unit shows as 0. The 32-byte buffer fits the longest
        // text, "Unit 0x" plus eight hex digits, which is 15 characters.
        const ClassID unit = units ? units->GetUnitClass() : 0;
        char text[32];
        std::snprintf(text, sizeof text, "Unit 0x%X", static_cast<unsigned>(unit));
        CAlert::ModalAlert(text, "OK", "Cancel", "", 1, 2);
        if (Misbehaves("keep-modal"))
            return;
        if (Misbehaves("out-of-order"))
            std::swap(outer, inner);
        // A null state is skipped rather than released.
        if (inner != nullptr)
            modal->ReleaseModalDialogState(inner);
        if (outer != nullptr)
            modal->ReleaseModalDialogState(outer);
    }
};

// Binds the implementation IDs to classes; the start-up factory serves both start-up classes in
// the table below.
InterfaceFactory<TestComponent> sComponentFactory(cComponentImpl);
InterfaceFactory<TestStartup> sStartupFactory(cStartupImpl);

// Three classes: the action component, and two start-up classes sharing one implementation, so
// Startup runs once for each of them.
PlugIn sPlugIn(cPlugIn, "TestHost",
               {{cComponentClass, IActionComponent::cDefaultIID, cComponentImpl},
                {cStartupClass, IStartupShutdownService::cDefaultIID, cStartupImpl},
                {cSecondStartupClass, IStartupShutdownService::cDefaultIID, cStartupImpl}});

}  // namespace

// C linkage keeps the name unmangled and default visibility keeps it exported, so the host can
// look up GetPlugIn by name in the bundle.
extern "C" __attribute__((visibility("default"))) PlugIn* GetPlugIn() { return &sPlugIn; }
