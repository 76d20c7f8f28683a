#include "hostsdk/host/StandInHost.h"

#include <stdexcept>

#include "hostsdk/HostSdkTest.h"
#include "hostsdk/actions/IMenuManager.h"
#include "hostsdk/actions/ShortcutText.h"
#include "hostsdk/base/InterfacePtr.h"
#include "hostsdk/documents/IBookContentMgr.h"
#include "hostsdk/documents/IBookManager.h"
#include "hostsdk/session/IApplication.h"
#include "hostsdk/session/IMeasurementUnitPrefs.h"
#include "hostsdk/session/ISession.h"
#include "hostsdk/session/QueryPreferences.h"
#include "hostsdk/utils/CActionComponent.h"
#include "hostsdk/utils/CAlert.h"
#include "hostsdk/utils/IFrontDocumentUtils.h"
#include "hostsdk/utils/IModalDialogUtils.h"
#include "hostsdk/utils/IShortcutUtils.h"
#include "hostsdk/utils/UtilsBoss.h"

namespace {

using namespace hostsdktest;

class StandInHostTest : public HostSdkTest {};

// Builds a document record that counts as saved exactly when it has a path, so "Untitled-1" with
// an empty path stands for a never-saved document.
HostDocumentRecord Document(const std::string& name, const std::string& path) {
    HostDocumentRecord document;
    document.name = name;
    document.saved = !path.empty();
    document.path = path;
    return document;
}

// Takes the vectors by value and moves them into the record, so callers can pass brace lists
// directly.
HostBookRecord Book(const std::string& name, const std::string& path, std::vector<std::string> chapters,
                    std::vector<int> selection) {
    HostBookRecord book;
    book.name = name;
    book.path = path;
    book.chapters = std::move(chapters);
    book.selection = std::move(selection);
    return book;
}

// Runs with no StandInHost alive: each query gives null and the alert answers 0, so code under
// test must cope with having no host.
TEST_F(StandInHostTest, WithoutAHostTheEntryPointsGiveNothing) {
    EXPECT_EQ(StandInHost::Current(), nullptr);
    EXPECT_EQ(GetExecutionContextSession(), nullptr);
    EXPECT_EQ(UtilsBoss::QueryUtils<IModalDialogUtils>(), nullptr);
    EXPECT_EQ(QueryPreferences<IMeasurementUnitPrefs>(nullptr), nullptr);
    EXPECT_EQ(CAlert::ModalAlert("text", "OK", "", "", 1, 1), 0);
}

TEST_F(StandInHostTest, OneHostAtATimeAndEverythingGoesWithIt) {
    {
        StandInHost host;
        EXPECT_EQ(StandInHost::Current(), &host);
        // Only one host may exist at a time: constructing another while this one lives throws
        // std::logic_error.
        EXPECT_THROW(StandInHost(), std::logic_error);
        ISession* session = GetExecutionContextSession();
        ASSERT_NE(session, nullptr);
        InterfacePtr<IApplication> application(session->QueryApplication());
        ASSERT_TRUE(application);
        InterfacePtr<IActionManager> actions(application->QueryActionManager());
        InterfacePtr<IMenuManager> menus(actions.get(), IMenuManager::cDefaultIID);
        ASSERT_TRUE(menus);
        // Registers action 4 under component 0x100, then hangs a menu item on it; Find(4) showing
        // one menu item proves the menu manager writes into the same action table the host
        // exposes.
        EXPECT_EQ(actions->AddAction(0x100, 4, "", "Area", 0, 1, 0, 1), cSuccess);
        EXPECT_EQ(menus->AddMenuItem(4, "Main:&File", 1301.0), cSuccess);
        EXPECT_TRUE(actions->IsValidAction(4));
        EXPECT_EQ(host.Actions().Find(4)->menuItems.size(), 1u);
    }
    // Leaving the block destroys the host, which clears Current and must have released every
    // interface handed out inside the block.
    EXPECT_EQ(StandInHost::Current(), nullptr);
    ExpectAllReleased();
}

TEST_F(StandInHostTest, TheLastDocumentIsInFrontAndTheLastBookIsCurrent) {
    StandInHost host;
    InterfacePtr<IFrontDocumentUtils> front(UtilsBoss::QueryUtils<IFrontDocumentUtils>());
    ASSERT_TRUE(front);
    EXPECT_FALSE((InterfacePtr<IDocument>(front->QueryFrontDocument())));
    InterfacePtr<IBookManager> books(GetExecutionContextSession(), IBookManager::cDefaultIID);
    ASSERT_TRUE(books);
    EXPECT_EQ(books->GetBookCount(), 0);
    EXPECT_EQ(books->GetCurrentActiveBook(), nullptr);

    // Opening order decides what is current: the last document opened, the unsaved "Untitled-1",
    // becomes the front one, and the last book, Two.indb with two chapters, becomes the active
    // book.
    host.Documents().OpenDocument(Document("A.indd", "/x/A.indd"));
    host.Documents().OpenDocument(Document("Untitled-1", ""));
    host.Documents().OpenBook(Book("One.indb", "/x/One.indb", {"/x/a.json"}, {}));
    host.Documents().OpenBook(Book("Two.indb", "/x/Two.indb", {"/x/a.json", "/x/b.json"}, {1}));
    {
        InterfacePtr<IDocument> document(front->QueryFrontDocument());
        ASSERT_TRUE(document);
        EXPECT_EQ(document->GetName(), PMString("Untitled-1"));
        EXPECT_FALSE(document->IsSaved());
    }
    EXPECT_EQ(books->GetBookCount(), 2);
    IBook* book = books->GetCurrentActiveBook();
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->GetFile().GetFileName(), PMString("Two.indb"));
    InterfacePtr<IBookContentMgr> contents(book, IBookContentMgr::cDefaultIID);
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->GetContentCount(), 2);
}

TEST_F(StandInHostTest, TheUnitPreferenceIsTheUnitTheHostWasSetTo) {
    StandInHost host;
    IActiveContext* context = GetExecutionContextSession()->GetActiveContext();
    ASSERT_NE(context, nullptr);
    InterfacePtr<IMeasurementUnitPrefs> units(QueryPreferences<IMeasurementUnitPrefs>(context));
    ASSERT_TRUE(units);
    EXPECT_EQ(units->GetUnitClass(), IMeasurementUnitPrefs::cPointsUnit);
    // The interface was queried before this change, yet reports the new unit, so the preference
    // reads the host's setting on each call.
    host.SetMeasurementUnit(IMeasurementUnitPrefs::cCentimetersUnit);
    EXPECT_EQ(units->GetUnitClass(), IMeasurementUnitPrefs::cCentimetersUnit);
}

TEST_F(StandInHostTest, ShortcutTextsParseThroughTheUtilities) {
    StandInHost host;
    InterfacePtr<IShortcutUtils> utils(UtilsBoss::QueryUtils<IShortcutUtils>());
    ASSERT_TRUE(utils);
    VirtualKey key = 0;
    std::int16_t modifiers = 0;
    // Starts at 1 so the check below proves the parser clears the flag for a plain letter key.
    bool16 functionKey = 1;
    EXPECT_EQ(utils->ParseShortcutString("Opt+Shift+E", &key, &modifiers, &functionKey), cSuccess);
    EXPECT_EQ(key, static_cast<VirtualKey>('E'));
    EXPECT_EQ(modifiers, ShortcutText::cOption | ShortcutText::cShift);
    EXPECT_EQ(functionKey, 0);
    // A modifier with nothing after it is no shortcut and fails to parse.
    EXPECT_EQ(utils->ParseShortcutString("Opt+", &key, &modifiers, &functionKey), cFailure);
}

TEST_F(StandInHostTest, InjectedFailuresMakeHostCallsFail) {
    StandInHost host;
    // The count picks which call fails. Traced: calls[0] is the session lookup below, which
    // succeeds; calls[1] is its QueryApplication, the first, which fails; calls[2] is the second
    // session lookup, which fails; the third lookup and second QueryApplication succeed again.
    // Armed with 0, the utilities query fails here.
    HostFaults::Arm("ISession::QueryApplication", 1);
    HostFaults::Arm("GetExecutionContextSession", 2);
    HostFaults::Arm("IModalDialogUtils", 0);
    EXPECT_EQ(InterfacePtr<IApplication>(GetExecutionContextSession()->QueryApplication()).get(), nullptr);
    EXPECT_EQ(GetExecutionContextSession(), nullptr);
    EXPECT_NE(InterfacePtr<IApplication>(GetExecutionContextSession()->QueryApplication()).get(), nullptr);
    EXPECT_EQ(UtilsBoss::QueryUtils<IModalDialogUtils>(), nullptr);
    const std::vector<std::string> calls = HostCallLog::Calls();
    EXPECT_EQ(calls[1], "ISession::QueryApplication -> injected failure");
    EXPECT_EQ(calls[2], "GetExecutionContextSession -> injected failure");
}

TEST_F(StandInHostTest, AFailedReleaseLeavesTheModalStateHeld) {
    StandInHost host;
    InterfacePtr<IModalDialogUtils> modal(UtilsBoss::QueryUtils<IModalDialogUtils>());
    ASSERT_TRUE(modal);
    void* token = modal->AcquireModalDialogState();
    // Only the first release fails: the depth stays at 1, and the retry with the same token brings
    // it to 0 with no violation logged, so a release may be repeated after a failure.
    HostFaults::Arm("IModalDialogUtils::ReleaseModalDialogState", 1);
    modal->ReleaseModalDialogState(token);
    EXPECT_EQ(host.ModalState().Depth(), 1u);
    modal->ReleaseModalDialogState(token);
    EXPECT_EQ(host.ModalState().Depth(), 0u);
    EXPECT_EQ(HostCallLog::Violations(), 0);
}

TEST_F(StandInHostTest, AlertsAreAnsweredWithTheirDefaultButton) {
    StandInHost host;
    // With a valid default the alert is answered by that button at once, and the log entry records
    // the text, buttons, default, icon and answer.
    EXPECT_EQ(CAlert::ModalAlert("Replace?", "Replace", "Cancel", "", 2, 2), 2);
    EXPECT_EQ(HostCallLog::Entries().back().text,
              "alert \"Replace?\" buttons \"Replace\" \"Cancel\" default 2 icon 2, answered 2");
    // A default that names no button is a broken rule; the first button answers.
    EXPECT_EQ(CAlert::ModalAlert("Done", "OK", "", "", 3, 1), 1);
    EXPECT_EQ(HostCallLog::Violations(), 1);
    // Armed with 0, the alert call itself fails and answers 0, as when no host exists.
    HostFaults::Arm("CAlert::ModalAlert", 0);
    EXPECT_EQ(CAlert::ModalAlert("Done", "OK", "", "", 1, 1), 0);
}

// Enables its actions and names them "Seen".
class CountingComponent : public CActionComponent {
public:
    explicit CountingComponent(IPMUnknown* boss) : CActionComponent(boss) {}
    // Records whether a context was passed and marks every action in the list enabled and named
    // "Seen"; the host then reads those states back into its action table.
    void UpdateActionStates(IActiveContext* context, IActionStateList* list, SysPoint, IPMUnknown*) override {
        contextSeen = context != nullptr;
        for (std::int32_t i = 0; i < list->Length(); ++i) {
            list->SetNthActionState(i, IActionStateList::cEnabled);
            list->SetNthActionName(i, "Seen");
        }
    }
    // True once UpdateActionStates has been called with a non-null context.
    bool contextSeen = false;
};

TEST_F(StandInHostTest, UpdatingStatesHandsTheComponentItsActionsAndKeepsWhatItSet) {
    StandInHost host;
    HostAction action;
    action.id = 4;
    action.component = 0x100;
    ASSERT_EQ(host.Actions().Add(action), cSuccess);
    action.id = 6;
    action.component = 0x200;
    ASSERT_EQ(host.Actions().Add(action), cSuccess);
    HostBoss* boss = HostBoss::Create(0x100);
    CountingComponent* component = boss->Add<CountingComponent>();
    // Only actions of component 0x100 go into the list, so action 6 under 0x200 is never handed to
    // the component and stays disabled.
    host.UpdateActionStates(*component, 0x100);
    EXPECT_TRUE(component->contextSeen);
    EXPECT_TRUE(host.Actions().Find(4)->enabled);
    EXPECT_EQ(host.Actions().Find(4)->shownName, "Seen");
    EXPECT_FALSE(host.Actions().Find(6)->enabled);
    // A list whose length cannot be read is empty: the component changes nothing.
    host.Actions().Find(4)->enabled = false;
    // With Length failing, the component's loop runs zero times, so the reset flag of action 4
    // stays false.
    HostFaults::Arm("IActionStateList::Length", 0);
    host.UpdateActionStates(*component, 0x100);
    EXPECT_FALSE(host.Actions().Find(4)->enabled);
    boss->Release();
}

}  // namespace
