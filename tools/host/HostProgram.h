#pragma once
// One run of the stand-in host: reads the sample documents, books and script, loads the plug-in
// bundle, registers its factories and classes, runs its start-up services, creates its action
// components, opens the documents and books, updates and prints the action states, runs the
// actions asked for, and takes everything down again in the reverse order. It prints what it
// saw (alerts, modal states, broken rules) as it happens and, at the end, what was left and
// whether the session's PDF export preferences were left changed.
//
// With --check FILE it only reads that file as --document or --book would open it (a book's
// chapters must be readable too) and ends: 0 when it would open, 1 when not, with the reason.
//
// With --events, what a script needs of the run goes to the event file as it happens (see
// ToolEventLog): "input-refused" (reason) when a sample file, the script or the bundle cannot be
// used; the host's own events (documents opened and saved, modal states, PDFs written, alerts,
// failed exports); the dialog driver's "step" and "message"; and last "host-ended" with the exit
// status and what was left.
//
// Exit status: 0 every action asked for ran and the plug-in showed no error; 1 the bundle, a
// sample file or the script could not be used, or an action is unknown; 2 the command line is
// wrong; 3 the plug-in misbehaved (an exception reached the host, an object could not be made,
// references, objects or modal states were left, or a rule was broken); 4 none of these, but an
// action asked for was disabled and not run, or the plug-in showed an error message (a message
// box with the error icon, such as a failed export's). 1, 2 and 3 go before 4.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "common/ToolEventLog.h"
#include "host/HostDialogDriver.h"
#include "host/HostOptions.h"
#include "host/HostScript.h"
#include "hostsdk/base/HostTypes.h"
#include "hostsdk/files/HostBookRecord.h"
#include "hostsdk/files/HostDocumentRecord.h"
#include "hostsdk/trace/HostCallEntry.h"

class HostBoss;
class PlugIn;
class PlugInBundle;
class StandInHost;

class HostProgram {
public:
    enum Exit { cSucceeded = 0, cUnusable = 1, cUsage = 2, cMisbehaved = 3, cNotDone = 4 };

    HostProgram(HostOptions const& options, std::ostream& out, std::ostream& errors);
    int Run();

private:
    struct Component {
        ClassID bossClass;
        HostBoss* boss;
    };

    int RunAll();
    // --check: what the host would make of the file, said and written as the event "file-checked".
    int Check();
    bool ReadInputs();
    void RunWithPlugIn(StandInHost& host, PlugInBundle& bundle);
    bool Register(PlugIn& plugIn);
    // A new object of a plug-in class; null (reported) when it could not be made.
    HostBoss* Create(ClassID bossClass, std::string const& what);
    void StartServices();
    void CreateComponents();
    void UpdateStates(StandInHost& host);
    void PrintStates(StandInHost const& host);
    void RunAction(StandInHost& host, PlugIn const& plugIn, ActionID action);
    void TakeDown(StandInHost& host);
    void Summarize(std::size_t modalStatesHeld);
    void Echo(HostCallEntry const& entry);
    // Calls `call` into the plug-in; an exception is reported as the plug-in's fault.
    template <class Call>
    bool Guarded(std::string const& what, Call call);
    void Fail(Exit exit, std::string const& message);

    HostOptions const& mOptions;
    std::ostream& mOut;
    std::ostream& mErrors;
    int mExit = cSucceeded;
    // What was left at the end, for the last event.
    std::int64_t mReferencesLeft = 0;
    std::int64_t mObjectsLeft = 0;
    std::size_t mModalStatesLeft = 0;
    std::vector<HostDocumentRecord> mDocuments;
    std::vector<HostBookRecord> mBooks;
    HostScript mScript;
    ToolEventLog mEvents;
    // Takes the script's steps in the plug-in's dialogs; without steps it closes them.
    HostDialogDriver mDriver{mScript, mOut, mEvents, mOptions.paceMs};
    std::vector<HostBoss*> mServices;
    std::vector<Component> mComponents;
    // Whether the run left the session's PDF export preferences other than it found them.
    bool mSessionPdfChanged = false;
};
