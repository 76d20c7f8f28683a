/*
 * Builds the host, of which at most one exists at a time, and the bosses it serves through. The
 * constructor claims the process-wide current slot and registers interface names. It then makes
 * the action manager, application, session and utilities bosses, whose interfaces work over the
 * host's shared actions, documents, unit and save folder. Free functions reach the host through
 * Current, which is null before construction and after destruction. Alert and UpdateActionStates
 * log what they do.
 */
#include "hostsdk/host/StandInHost.h"

#include <atomic>
#include <stdexcept>

#include "hostsdk/actions/HostActionManager.h"
#include "hostsdk/actions/HostActionStateList.h"
#include "hostsdk/actions/HostMenuManager.h"
#include "hostsdk/actions/HostShortcutManager.h"
#include "hostsdk/actions/IActionComponent.h"
#include "hostsdk/actions/IStartupShutdownService.h"
#include "hostsdk/base/IPDFExportPrefs.h"
#include "hostsdk/boss/HostBoss.h"
#include "hostsdk/commands/IBookExportData.h"
#include "hostsdk/commands/IBookPackageCommand.h"
#include "hostsdk/commands/ICommand.h"
#include "hostsdk/commands/IPDFExportData.h"
#include "hostsdk/commands/IPackageCommand.h"
#include "hostsdk/commands/IPackageReport.h"
#include "hostsdk/commands/ISysFileData.h"
#include "hostsdk/documents/HostBookManager.h"
#include "hostsdk/documents/HostDocumentList.h"
#include "hostsdk/documents/IBookContent.h"
#include "hostsdk/documents/IBookContentMgr.h"
#include "hostsdk/documents/IDocumentFontUsage.h"
#include "hostsdk/documents/IPageList.h"
#include "hostsdk/session/HostActiveContext.h"
#include "hostsdk/session/HostApplication.h"
#include "hostsdk/session/HostSession.h"
#include "hostsdk/session/HostUnitPrefs.h"
#include "hostsdk/trace/HostCallLog.h"
#include "hostsdk/trace/HostInterfaceNames.h"
#include "hostsdk/trace/HostText.h"
#include "hostsdk/utils/HostBookUtils.h"
#include "hostsdk/utils/HostDocumentUtils.h"
#include "hostsdk/utils/HostFrontDocumentUtils.h"
#include "hostsdk/utils/HostModalDialogUtils.h"
#include "hostsdk/utils/HostOpenDocumentUtils.h"
#include "hostsdk/utils/HostShortcutUtils.h"

namespace {

// Class IDs of the host's own bosses, used only in this file.
constexpr ClassID cActionManagerBoss = 0x7F20;
constexpr ClassID cApplicationBoss = 0x7F21;
constexpr ClassID cSessionBoss = 0x7F22;
constexpr ClassID cUtilsBoss = 0x7F23;

// The current host. It is atomic, so claiming it in the constructor is one compare-and-swap, and
// only one of two hosts made at once can succeed.
std::atomic<StandInHost*> sCurrent{nullptr};

}  // namespace

// Gives each interface a name for the call log, so traced calls such as QueryPreferences show the
// interface by name.
void StandInHost::RegisterInterfaceNames() {
    HostInterfaceNames::Register<IActionComponent>();
    HostInterfaceNames::Register<IActionManager>();
    HostInterfaceNames::Register<IActiveContext>();
    HostInterfaceNames::Register<IApplication>();
    HostInterfaceNames::Register<IBook>();
    HostInterfaceNames::Register<IBookContentMgr>();
    HostInterfaceNames::Register<IBookManager>();
    HostInterfaceNames::Register<IDocument>();
    HostInterfaceNames::Register<IDocumentList>();
    HostInterfaceNames::Register<IFrontDocumentUtils>();
    HostInterfaceNames::Register<IMeasurementUnitPrefs>();
    HostInterfaceNames::Register<IMenuManager>();
    HostInterfaceNames::Register<IModalDialogUtils>();
    HostInterfaceNames::Register<ISession>();
    HostInterfaceNames::Register<IShortcutManager>();
    HostInterfaceNames::Register<IShortcutUtils>();
    HostInterfaceNames::Register<IStartupShutdownService>();
    HostInterfaceNames::Register<IBookContent>();
    HostInterfaceNames::Register<IBookExportData>();
    HostInterfaceNames::Register<IBookPackageCommand>();
    HostInterfaceNames::Register<IBookUtils>();
    HostInterfaceNames::Register<ICommand>();
    HostInterfaceNames::Register<IDocumentFontUsage>();
    HostInterfaceNames::Register<IDocumentUtils>();
    HostInterfaceNames::Register<IOpenDocumentUtils>();
    HostInterfaceNames::Register<IPDFExportData>();
    HostInterfaceNames::Register<IPDFExportPrefs>();
    HostInterfaceNames::Register<IPackageCommand>();
    HostInterfaceNames::Register<IPackageReport>();
    HostInterfaceNames::Register<IPageList>();
    HostInterfaceNames::Register<ISysFileData>();
}

StandInHost::StandInHost() {
    StandInHost* none = nullptr;
    // Claims the slot only while it is empty; a second host made while one lives throws and leaves
    // the first current.
    if (!sCurrent.compare_exchange_strong(none, this))
        throw std::logic_error("a stand-in host exists already");
    // A host that could not be built is not current: another may be made.
    try {
        RegisterInterfaceNames();
        mActionManager = HostBoss::Create(cActionManagerBoss);
        mActionManager->Add<HostActionManager>(mActions);
        mActionManager->Add<HostMenuManager>(mActions);
        mActionManager->Add<HostShortcutManager>(mActions);
        // Made after the action manager, which the application is given.
        mApplication = HostBoss::Create(cApplicationBoss);
        mApplication->Add<HostApplication>(mActionManager);
        mApplication->Add<HostDocumentList>(mDocuments);
        mSession = HostBoss::Create(cSessionBoss);
        // Kept as the interface Session returns; the session boss itself is what Preferences
        // answers with.
        mSessionInterface = mSession->Add<HostSession>(mApplication);
        mSession->Add<HostActiveContext>();
        mSession->Add<HostBookManager>(mDocuments);
        mSession->Add<HostUnitPrefs>(mUnit);
        mUtilities = HostBoss::Create(cUtilsBoss);
        mUtilities->Add<HostFrontDocumentUtils>(mDocuments);
        mUtilities->Add<HostModalDialogUtils>(mModalState);
        mUtilities->Add<HostShortcutUtils>();
        mUtilities->Add<HostDocumentUtils>(mDocuments, mSaveFolder);
        mUtilities->Add<HostOpenDocumentUtils>(mDocuments);
        mUtilities->Add<HostBookUtils>(mDocuments);
    } catch (...) {
        // Freeing the slot before rethrowing lets a later host be made.
        sCurrent = nullptr;
        throw;
    }
}

StandInHost::~StandInHost() {
    // Documents close before the bosses are released, and the slot is freed last, so Current still
    // gives this host while they close.
    mDocuments.CloseAll();
    mUtilities->Release();
    mSession->Release();
    mApplication->Release();
    mActionManager->Release();
    sCurrent = nullptr;
}

StandInHost* StandInHost::Current() { return sCurrent.load(); }

ISession* StandInHost::Session() const { return mSessionInterface; }

const IPMUnknown* StandInHost::Utilities() const { return mUtilities; }

const IPMUnknown* StandInHost::Preferences() const { return mSession; }

void StandInHost::UpdateActionStates(IActionComponent& component, ClassID componentClass) {
    // The list holds the component's actions; Apply writes the states the component set back into
    // the shared actions after the call.
    HostActionStateList list(mActions, mActions.ActionsOf(componentClass));
    ISession* session = Session();
    // With no session the component is asked with a null context.
    IActiveContext* context = session != nullptr ? session->GetActiveContext() : nullptr;
    HostCallLog::Record("UpdateActionStates", HostHex(componentClass));
    component.UpdateActionStates(context, &list, SysPoint{}, nullptr);
    list.Apply(mActions);
}

std::int16_t StandInHost::Alert(const PMString& message, const PMString* buttons, std::int16_t defaultButton,
                                std::int16_t icon) {
    std::string shown = "alert " + HostQuote(message) + " buttons";
    for (int i = 0; i < 3; ++i)
        if (!buttons[i].IsEmpty())
            shown += " " + HostQuote(buttons[i]);
    shown += " default " + std::to_string(defaultButton) + " icon " + std::to_string(icon);
    // A true answer from HostCallLog::Enter returns 0, the same answer as with no host at all.
    if (HostCallLog::Enter("CAlert::ModalAlert", HostQuote(message)))
        return 0;
    std::int16_t answer = defaultButton;
    // The default must name a non-empty button from 1 to 3: with buttons "OK", "", "" and a
    // default of 2, the violation is logged and button 1 is answered.
    if (answer < 1 || answer > 3 || buttons[answer - 1].IsEmpty()) {
        HostCallLog::Violation(shown + ": the default button is not one of its buttons");
        answer = 1;
    }
    HostCallLog::Event("alert",
                       {HostCallLog::Fact("text", message.GetUTF8String()), HostCallLog::Number("answer", answer),
                        HostCallLog::Number("icon", icon)},
                       shown + ", answered " + std::to_string(answer));
    // Apart from the 0 above, the answer is the default button, or 1 when the default is not
    // valid; nobody is asked.
    return answer;
}
