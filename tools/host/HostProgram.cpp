#include "host/HostProgram.h"

#include <exception>
#include <ostream>
#include <sstream>

#include "host/HostScript.h"
#include "host/PlugInBundle.h"
#include "hostsdk/actions/IActionComponent.h"
#include "hostsdk/actions/IStartupShutdownService.h"
#include "hostsdk/actions/ShortcutText.h"
#include "hostsdk/base/InterfacePtr.h"
#include "hostsdk/boss/BossClassRegistry.h"
#include "hostsdk/boss/HostBoss.h"
#include "hostsdk/boss/HostMemory.h"
#include "hostsdk/boss/InterfaceFactoryRegistry.h"
#include "hostsdk/boss/PlugIn.h"
#include "hostsdk/files/HostDocumentFile.h"
#include "hostsdk/files/HostFilePath.h"
#include "hostsdk/host/StandInHost.h"
#include "hostsdk/session/ISession.h"
#include "hostsdk/trace/HostCallLog.h"
#include "hostsdk/trace/HostCallNames.h"
#include "hostsdk/trace/HostFaults.h"
#include "hostsdk/trace/HostText.h"
#include "hostsdk/utils/CAlert.h"

namespace {

// Only the first shortcut is prefixed with "shortcut " and later ones with ", ". Two shortcuts
// give: shortcut <key A> in "ctx1", <key B> in "ctx2". An action with none gives "no shortcut".
std::string ShortcutsOf(HostAction const& action) {
    if (action.shortcuts.empty())
        return "no shortcut";
    std::string text;
    for (HostAction::Shortcut const& shortcut : action.shortcuts)
        text += (text.empty() ? "shortcut " : ", ") + ShortcutText::Format(shortcut.key, shortcut.modifiers) +
                " in \"" + shortcut.context + "\"";
    return text;
}

// Each item starts with ", " so that the result can follow ShortcutsOf's text directly in
// PrintStates. For no menu items it is empty, and for one item at position 3 it is: , menu "File"
// at 3.
std::string MenusOf(HostAction const& action) {
    std::string text;
    for (HostAction::MenuItem const& item : action.menuItems) {
        std::ostringstream position;
        position << item.position;
        text += ", menu \"" + item.menuPath + "\" at " + position.str();
    }
    return text;
}

// An alert with the error icon, whose first fact is its text.
bool IsErrorAlert(HostCallEntry const& entry) {
    // Only the first fact named "icon" decides the result; an entry with no icon fact is not an
    // error alert.
    for (HostEventFact const& fact : entry.facts)
        if (fact.name == "icon")
            return fact.value == std::to_string(CAlert::cStopIcon);
    return false;
}

}  // namespace

// The options and both streams are held by reference and must outlive the program. mDriver is
// built from mScript, mOut, mEvents and mOptions.paceMs, which are all declared before it, so they
// are ready when it is made.
HostProgram::HostProgram(HostOptions const& options, std::ostream& out, std::ostream& errors)
    : mOptions(options),
      mOut(out),
      mErrors(errors) {}

// Every failure is printed and written as a "host-error" event, even when it does not change the
// status.
void HostProgram::Fail(Exit exit, std::string const& message) {
    mErrors << "trovel-host: " << message << std::endl;
    mEvents.Write("host-error", {{"reason", message}, {"exit", static_cast<int>(exit)}});
    // An action that did not do what was asked says the least: any other failure goes before it.
    auto const rank = [](int status) { return status == cNotDone ? 1 : status == cSucceeded ? 0 : status + 1; };
    // The ranks are cSucceeded 0, cNotDone 1, cUnusable 2, cUsage 3 and cMisbehaved 4. Only a
    // strictly higher rank replaces mExit. Example: mExit is 4 (rank 1); then cUnusable (rank 2)
    // replaces it; a later cNotDone keeps 1; a later cMisbehaved (rank 4) sets 3. With equal ranks
    // the first status stays.
    if (rank(exit) > rank(mExit))
        mExit = exit;
}

template <class Call>
bool HostProgram::Guarded(std::string const& what, Call call) {
    // True only when `call` returns normally. A std::exception is reported together with its
    // what() text, and anything else is caught too, so no throw from the plug-in leaves this
    // method.
    try {
        call();
        return true;
    } catch (std::exception const& exception) {
        Fail(cMisbehaved, "exception from " + what + ": " + exception.what());
    } catch (...) {
        Fail(cMisbehaved, "exception from " + what);
    }
    return false;
}

// Checks the fault specs, the crash specs, the documents, the books and then the script, and stops
// at the first failure. By then Fail has set the status, so the caller returns mExit.
bool HostProgram::ReadInputs() {
    std::string error;
    StandInHost::RegisterInterfaceNames();
    // A fault or a crash on a name no call has would never happen: the run would pass for one
    // that reached it.
    auto const unknown = [this](std::string const& option, std::string const& spec) {
        // The name is everything before the last '#'. "Startup#2" gives "Startup". A spec with no
        // '#' is kept whole, because rfind's npos takes the rest of the string.
        std::string const name = spec.substr(0, spec.rfind('#'));
        if (HostCallNames::Known(name))
            return false;
        // Arm has already armed the spec before its name is checked, so the faults are reset here
        // rather than left armed under a name the run rejects.
        HostFaults::Reset();
        std::string known;
        for (std::string const& each : HostCallNames::All())
            known += (known.empty() ? "" : ", ") + each;
        Fail(cUsage, option + ": no host call is named " + name + "; the names are " + known +
                             ", or an interface's ID in hexadecimal (0x...)");
        return true;
    };
    for (std::string const& fault : mOptions.faults) {
        // Arm both parses and arms. False here means the spec is not NAME or NAME#N, and the name
        // check is then skipped.
        if (!HostFaults::Arm(fault)) {
            Fail(cUsage, "--fail: not NAME or NAME#N: " + fault);
            return false;
        }
        if (unknown("--fail", fault))
            return false;
    }
    for (std::string const& crash : mOptions.crashes) {
        // Without a number, the first call: a crash ends the process, so there is no second.
        std::string const spec = crash.find('#') == std::string::npos ? crash + "#1" : crash;
        if (!HostFaults::Arm(spec, HostFaults::Effect::cCrash)) {
            Fail(cUsage, "--crash: not NAME or NAME#N: " + crash);
            return false;
        }
        if (unknown("--crash", spec))
            return false;
    }
    for (std::string const& file : mOptions.documents) {
        // The record is added before it is read into. On failure the empty record stays in
        // mDocuments, but the run stops anyway.
        mDocuments.emplace_back();
        if (!HostDocumentFile::ReadDocument(file, mDocuments.back(), error)) {
            // Only a document failure is also printed on standard output and written as
            // "document-not-opened". A book failure goes through Fail only.
            mOut << "host: document not opened: " << error << "\n";
            mEvents.Write("document-not-opened", {{"file", HostFilePath::Shown(file)}, {"reason", error}});
            Fail(cUnusable, error);
            return false;
        }
    }
    for (std::string const& file : mOptions.books) {
        mBooks.emplace_back();
        if (!HostDocumentFile::ReadBook(file, mBooks.back(), error)) {
            Fail(cUnusable, error);
            return false;
        }
    }
    // The script is optional. With no path, mScript keeps no steps.
    if (!mOptions.script.empty() && !mScript.Read(mOptions.script, error)) {
        Fail(cUnusable, error);
        return false;
    }
    return true;
}

void HostProgram::Echo(HostCallEntry const& entry) {
    // Notices and broken rules are always printed. Other entries are printed only with the option
    // that asks for calls.
    if (entry.kind == HostCallEntry::cNotice)
        mOut << "host: " << entry.text << "\n";
    else if (entry.kind == HostCallEntry::cViolation)
        mOut << "host: broken rule: " << entry.text << "\n";
    else if (mOptions.calls)
        mOut << "call: " << entry.text << "\n";
    // An entry without an event name is only printed and is not written to the event file.
    if (entry.event.empty())
        return;
    std::vector<ToolEventLog::Field> fields;
    // Each fact becomes one field, in the entry's order. A list stays a list, a fact marked as a
    // number is parsed into a 64-bit integer, and anything else stays text.
    for (HostEventFact const& fact : entry.facts) {
        if (fact.isList)
            fields.emplace_back(fact.name, fact.list);
        else if (fact.number)
            fields.emplace_back(fact.name, static_cast<std::int64_t>(std::stoll(fact.value)));
        else
            fields.emplace_back(fact.name, fact.value);
    }
    mEvents.Write(entry.event, fields);
    // An error alert fails the run with status 4 and names the alert by its first fact, which for
    // an alert is its text.
    if (entry.event == "alert" && IsErrorAlert(entry))
        Fail(cNotDone, "the plug-in showed the error alert " + entry.facts.front().value);
}

int HostProgram::Run() {
    // Without --events nothing is written to an event file. A file that cannot be opened ends the
    // run with 1 before any other work and before "host-ended".
    if (!mOptions.events.empty() && !mEvents.Open(mOptions.events, "trovel-host")) {
        Fail(cUnusable, "--events: cannot write " + mOptions.events);
        return mExit;
    }
    // --check replaces the whole run. No bundle is loaded, and the leftover counts in "host-ended"
    // stay 0.
    int const exit = mOptions.check.empty() ? RunAll() : Check();
    // The leftover fields are set only by Summarize. When the bundle did not load, they are
    // written as 0.
    mEvents.Write("host-ended", {{"exit", exit},
                                 {"references_left", mReferencesLeft},
                                 {"objects_left", mObjectsLeft},
                                 {"modal_states_held", static_cast<std::int64_t>(mModalStatesLeft)},
                                 {"broken_rules", HostCallLog::Violations()}});
    return exit;
}

int HostProgram::Check() {
    bool book = false;
    std::string unread;
    std::string error;
    std::string const file = HostFilePath::Shown(mOptions.check);
    std::vector<ToolEventLog::Field> fields{{"file", file}};
    // Check fills `book`, and fills `unread` and `error` when the file will not open. The reason
    // and the unread path are written only in that case.
    bool const opens = HostDocumentFile::Check(mOptions.check, book, unread, error);
    fields.emplace_back("kind", book ? "book" : "document");
    if (opens) {
        mOut << "host: " << file << ": a " << (book ? "book" : "document") << " the host opens\n";
    } else {
        fields.emplace_back("reason", error);
        if (!unread.empty())
            fields.emplace_back("unread", HostFilePath::Shown(unread));
    }
    mEvents.Write("file-checked", fields);
    if (!opens)
        Fail(cUnusable, error);
    // Nothing before this point calls Fail, so the status is 0 when the file would open and 1 when
    // it would not.
    return mExit;
}

int HostProgram::RunAll() {
    if (!ReadInputs())
        return mExit;
    // Calls logged from here on are printed and written as events by Echo, which can itself fail
    // the run through an error alert.
    HostCallLog::SetEcho([this](HostCallEntry const& entry) { Echo(entry); });
    std::size_t modalStatesHeld = 0;
    bool loaded = false;
    {
        StandInHost host;
        host.SetMeasurementUnit(mOptions.unit);
        host.SetSaveFolder(mOptions.saveFolder);
        PlugInBundle bundle;
        std::string error;
        loaded = bundle.Load(mOptions.bundle, error);
        if (loaded)
            RunWithPlugIn(host, bundle);
        else
            Fail(cUnusable, error);
        // The modal depth and the PDF settings are read while the host still exists. The settings
        // are compared with a default-constructed HostPdfSettings.
        modalStatesHeld = host.ModalState().Depth();
        mSessionPdfChanged = host.SessionPdfSettings() != HostPdfSettings();
    }
    // The echo captures `this`, so it is removed before RunAll returns.
    HostCallLog::SetEcho(nullptr);
    // Leftovers are counted and reported only when a plug-in was loaded.
    if (loaded)
        Summarize(modalStatesHeld);
    return mExit;
}

void HostProgram::RunWithPlugIn(StandInHost& host, PlugInBundle& bundle) {
    PlugIn* plugIn = nullptr;
    // GetPlugIn runs plug-in code, so it is guarded. A throw stops the run here with status 3.
    if (!Guarded("GetPlugIn", [&] { plugIn = bundle.GetPlugIn(); }))
        return;
    if (plugIn == nullptr) {
        Fail(cUnusable, "GetPlugIn of " + bundle.LibraryPath() + " gave no plug-in");
        return;
    }
    if (!Register(*plugIn))
        return;
    // The banner is printed only after the factories and classes were registered, so a
    // registration failure leaves no "loaded" line.
    mOut << "loaded plug-in \"" << plugIn->GetName() << "\" " << HostHex(plugIn->GetPluginID()) << "\n";
    if (!mOptions.script.empty())
        mOut << "script: " << mScript.Steps().size() << " steps\n";
    StartServices();
    mOut << "started: " << host.Actions().Actions().size() << " actions, " << host.Actions().MenuItemCount()
         << " menu items\n";
    // Components are created after the start-up services have run, and the documents are opened
    // after both, so that UpdateStates sees them open.
    CreateComponents();
    for (HostDocumentRecord const& document : mDocuments)
        host.Documents().OpenDocument(document);
    for (HostBookRecord const& book : mBooks)
        host.Documents().OpenBook(book);
    UpdateStates(host);
    PrintStates(host);
    // The actions run one by one, in the order given on the command line. A failure in one does
    // not stop the next.
    for (ActionID action : mOptions.runs)
        RunAction(host, *plugIn, action);
    TakeDown(host);
    // The plug-in's classes are removed only after TakeDown has released every object made from
    // them.
    BossClassRegistry::Remove(*plugIn);
}

bool HostProgram::Register(PlugIn& plugIn) {
    std::string error;
    // The interface factories are registered before the classes are added. Because of the
    // short-circuit, Add is not tried when registration fails. Both failures report the same
    // `error`.
    if (!InterfaceFactoryRegistry::RegisterAnnounced(error) || !BossClassRegistry::Add(plugIn, error)) {
        Fail(cUnusable, "plug-in \"" + plugIn.GetName() + "\": " + error);
        return false;
    }
    return true;
}

// Both failures count as misbehaviour: a throw is reported by Guarded, and a null object is
// reported here with the registry's error.
HostBoss* HostProgram::Create(ClassID bossClass, std::string const& what) {
    std::string error;
    HostBoss* boss = nullptr;
    if (!Guarded(what, [&] { boss = BossClassRegistry::CreateBoss(bossClass, error); }))
        return nullptr;
    if (boss == nullptr)
        Fail(cMisbehaved, what + ": " + error);
    return boss;
}

void HostProgram::StartServices() {
    // Every registered class that has the start-up service interface is created and started, in
    // the order ClassesWith gives.
    for (ClassID bossClass : BossClassRegistry::ClassesWith(IStartupShutdownService::cDefaultIID)) {
        const std::string what = "start-up service " + HostHex(bossClass);
        HostBoss* boss = Create(bossClass, what);
        if (boss == nullptr)
            continue;
        // The object is kept for TakeDown as soon as it exists, even if the interface query below
        // finds nothing. It is released either way.
        mServices.push_back(boss);
        InterfacePtr<IStartupShutdownService> service(boss, IStartupShutdownService::cDefaultIID);
        // The call is logged even when the interface is missing and Startup is not called.
        HostCallLog::Record("Startup", HostHex(bossClass));
        if (service)
            Guarded(what + " Startup", [&] { service->Startup(); });
    }
}

void HostProgram::CreateComponents() {
    for (ClassID bossClass : BossClassRegistry::ClassesWith(IActionComponent::cDefaultIID)) {
        const std::string what = "action component " + HostHex(bossClass);
        HostBoss* boss = Create(bossClass, what);
        if (boss == nullptr)
            continue;
        // The class is stored with the object so that RunAction can find the component that owns
        // an action.
        mComponents.push_back({bossClass, boss});
        mOut << "created " << what << "\n";
    }
}

void HostProgram::UpdateStates(StandInHost& host) {
    // Each component is guarded on its own, so an exception from one does not keep the others from
    // updating.
    for (Component const& component : mComponents) {
        InterfacePtr<IActionComponent> actions(component.boss, IActionComponent::cDefaultIID);
        if (actions)
            Guarded("UpdateActionStates", [&] { host.UpdateActionStates(*actions.get(), component.bossClass); });
    }
}

void HostProgram::PrintStates(StandInHost const& host) {
    for (HostAction const& action : host.Actions().Actions()) {
        // The shown name is used when there is one. A line reads, for example: action <id>
        // "Export" enabled, no shortcut, menu "File" at 3.
        std::string const& name = action.shownName.empty() ? action.name : action.shownName;
        mOut << "action " << HostHex(action.id) << " \"" << name << "\" " << (action.enabled ? "enabled" : "disabled")
             << ", " << ShortcutsOf(action) << MenusOf(action) << "\n";
    }
}

void HostProgram::RunAction(StandInHost& host, PlugIn const& plugIn, ActionID action) {
    // An action the action manager does not know may be the plug-in's About action, whose ID is the
    // plug-in's own and which its first action component runs.
    HostAction const* known = host.Actions().Find(action);
    // A known action goes to the component whose class the action manager records for it. An
    // unknown action goes to the first component, and only when its ID is the plug-in's own.
    Component const* runner = nullptr;
    for (Component const& component : mComponents)
        if (known != nullptr ? component.bossClass == known->component : action == plugIn.GetPluginID()) {
            runner = &component;
            break;
        }
    // A known action whose component was not created is the plug-in's fault (status 3). An ID that
    // matches nothing is a usage of the tool that cannot be met (status 1).
    if (runner == nullptr && known != nullptr) {
        Fail(cMisbehaved,
             "action " + HostHex(action) + ": its component " + HostHex(known->component) + " was not created");
        return;
    }
    if (runner == nullptr) {
        Fail(cUnusable, "action " + HostHex(action) + " is unknown");
        return;
    }
    mDriver.Start();
    if (known != nullptr) {
        // The states are refreshed just before the enabled check, so the effects of earlier
        // actions count. The action is then looked up again rather than using the lookup made
        // before the update.
        UpdateStates(host);
        HostAction const& state = *host.Actions().Find(action);
        if (!state.enabled) {
            std::string const& name = state.shownName.empty() ? state.name : state.shownName;
            mOut << "run " << HostHex(action) << ": disabled, not run\n";
            mEvents.Write("action-disabled", {{"action", HostHex(action)}, {"name", name}});
            Fail(cNotDone, "action " + HostHex(action) + " \"" + name + "\" is disabled: it was not run");
            return;
        }
    }
    mOut << "run " << HostHex(action) << "\n";
    InterfacePtr<IActionComponent> actions(runner->boss, IActionComponent::cDefaultIID);
    // A component without the action interface returns here without a failure and without logging
    // DoAction.
    if (!actions)
        return;
    HostCallLog::Record("DoAction", HostHex(action));
    ISession* session = GetExecutionContextSession();
    // Without a session the action gets a null context.
    IActiveContext* context = session != nullptr ? session->GetActiveContext() : nullptr;
    // Only dialog errors shown during this action count. Example: with 2 errors before and 3
    // after, the loop fails once, for the error at index 2.
    std::size_t const errorsBefore = mDriver.Errors().size();
    Guarded("DoAction " + HostHex(action), [&] { actions->DoAction(context, action, SysPoint{}, nullptr); });
    for (std::size_t i = errorsBefore; i < mDriver.Errors().size(); ++i)
        Fail(cNotDone, "action " + HostHex(action) + ": the plug-in showed the error " + mDriver.Errors()[i]);
}

void HostProgram::TakeDown(StandInHost& host) {
    // Documents and books are closed before any plug-in object is released.
    host.Documents().CloseAll();
    while (!mComponents.empty()) {
        HostBoss* boss = mComponents.back().boss;
        // The entry is removed before Release runs plug-in code, so a throw from the destructor
        // cannot leave it to be released again.
        mComponents.pop_back();
        HostCallLog::Record("destroy action component", HostHex(boss->GetClass()));
        Guarded("the action component's destructor", [&] { boss->Release(); });
    }
    while (!mServices.empty()) {
        HostBoss* boss = mServices.back();
        mServices.pop_back();
        {
            InterfacePtr<IStartupShutdownService> service(boss, IStartupShutdownService::cDefaultIID);
            HostCallLog::Record("Shutdown", HostHex(boss->GetClass()));
            if (service)
                Guarded("Shutdown", [&] { service->Shutdown(); });
        }
        Guarded("the start-up service's destructor", [&] { boss->Release(); });
    }
}

void HostProgram::Summarize(std::size_t modalStatesHeld) {
    // The counts are read after the host, the documents and every plug-in object are gone, and
    // they are kept for the "host-ended" event.
    const std::int64_t references = HostBoss::OutstandingReferences();
    const std::int64_t objects = HostMemory::Outstanding();
    int const violations = HostCallLog::Violations();
    mReferencesLeft = references;
    mObjectsLeft = objects;
    mModalStatesLeft = modalStatesHeld;
    mOut << "references left: " << references << "\n"
         << "objects left: " << objects << "\n"
         << "modal states held: " << modalStatesHeld << "\n"
         << "broken rules: " << violations << "\n"
         << "session PDF preferences: " << (mSessionPdfChanged ? "changed" : "unchanged") << "\n";
    // The summary is flushed before Fail writes to the error stream, so the two outputs come in
    // order when they share a terminal.
    mOut.flush();
    // A changed PDF preference is only printed and does not fail the run; any nonzero count gives
    // status 3.
    if (references != 0 || objects != 0 || modalStatesHeld != 0 || violations != 0)
        Fail(cMisbehaved, "the plug-in left the host unclean");
}
