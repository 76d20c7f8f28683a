#pragma once
// The receiving half of the stand-in printer-processor: takes job notices (145), confines their
// job path to the output folder, and writes one line per notice; a terminate message (146) asks
// the program to end. Optionally holds a second registration with a queue of its own, read
// directly, as a process registered twice does.
//
// Output line, fields separated by tabs (escaped as GPPNoticeLog does), ending in CR:
//   sender PID, registration ID, verdict ("accepted", "refused", "missing", "invalid"), user name,
//   job path, printer name, port name, copy count, printer ID, detail (size, "folder" or reason).
// With an event file, each notice is also written there as the event "notice", its time taken as
// the notice is taken from the queue, with the same fields by name (sender, registration, verdict, user, job,
// printer, port, copies, printer_id, detail) and "written" (whether its line was written).
#include <atomic>
#include <string>

#include "common/ToolEventLog.h"
#include "core/memory/GAutoPtr.h"
#include "printer-processor/GPPJobPathGuard.h"
#include "printer-processor/GPPNoticeLog.h"
#include "printerprocessor/ipc/GPPIPCReceiver.h"

class GPPIPCManager;
class GPPIPCMessageQueue;
class GPPIPCMessageQueueMgr;

class GPPStandInReceiver : public GPPIPCReceiver {
public:
    GPPStandInReceiver(GPPNoticeLog& log, GPPJobPathGuard const& guard);
    // Detaches when still attached.
    ~GPPStandInReceiver() override;

    // Registers for messages 145 and 146 (this registers the process and opens its queue);
    // throws, registered for neither, when that fails.
    void Attach(GPPIPCManager& manager);
    // Where each notice is also written as an event; none by default.
    void SetEvents(ToolEventLog* events) { mEvents = events; }
    void Detach();
    int GetRegistrationID() const { return mRegistrationID; }

    void HandleMessage(GPPIPCMessage const& message) override;

    // A second entry in the registration table and its queue; throws when either cannot be made.
    void AddSecondRegistration();
    int GetSecondRegistrationID() const { return mSecondID; }
    // Reads the second queue, when there is one, and handles what it held.
    void ReadSecondQueue();

    bool IsTerminateRequested() const { return mTerminate.load(); }
    // Lines that could not be written.
    int GetLostLineCount() const { return mLostLines; }

private:
    void Record(GPPIPCMessage const& message, int registrationID);

    GPPNoticeLog& mLog;
    ToolEventLog* mEvents = nullptr;
    GPPJobPathGuard const& mGuard;
    GPPIPCManager* mManager = nullptr;
    int mRegistrationID = 0;
    std::atomic<bool> mTerminate{false};
    int mLostLines = 0;
    GAutoPtr<GPPIPCMessageQueueMgr> mSecondTable;
    GAutoPtr<GPPIPCMessageQueue> mSecondQueue;
    int mSecondID = 0;
};
