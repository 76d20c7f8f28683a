#include "printer-processor/GPPStandInReceiver.h"

#include <unistd.h>

#include "core/base/GException.h"
#include "core/containers/GDict.h"
#include "core/containers/GTable.h"
#include "core/memory/GSmartPtr.h"
#include "core/streams/GContainerText.h"
#include "core/support/GStdSupport.h"
#include "core/text/encodings/GEncodingFallback.h"
#include "core/text/encodings/GUTF8Encoding.h"
#include "core/values/GSessionInfo.h"
#include "printerprocessor/ipc/GPPIPCManager.h"
#include "printerprocessor/jobs/GPPJobInfo.h"
#include "printerprocessor/jobs/GPPJobNotifier.h"
#include "printerprocessor/queues/GPPIPCMessageQueue.h"
#include "printerprocessor/queues/GPPIPCMessageQueueMgr.h"

namespace {

GEncoding const* UTF8() { return GEncodingFallback::Get<GUTF8Encoding>(); }

// The job path as the sender wrote it: the notice normalises it, which would hide a "..".
std::string RawJobPath(GBuffer const& payload) {
    GDict<GBuffer, GString> dict(5);
    dict.FromString(GString(payload, UTF8()));
    int slot = 0;
    // A payload without the key gives an empty path, which is still handed to the guard.
    if (!dict.GetExistingIndex(GBuffer("JobPath"), slot))
        return std::string();
    return GStdSupport::ToUTF8(dict.GetValueAt(slot));
}

char const* VerdictName(GPPJobPathGuard::Verdict verdict) {
    switch (verdict) {
    case GPPJobPathGuard::cAccepted:
        return "accepted";
    case GPPJobPathGuard::cMissing:
        return "missing";
    case GPPJobPathGuard::cRefused:
        // Any value outside the three cases also reaches the return below and reads as "refused".
        break;
    }
    return "refused";
}

}  // namespace

GPPStandInReceiver::GPPStandInReceiver(GPPNoticeLog& log, GPPJobPathGuard const& guard) : mLog(log), mGuard(guard) {}

// The second table's own destructor removes the second registration.
GPPStandInReceiver::~GPPStandInReceiver() {
    // A destructor that threw would end the program, so a failing Unregister is swallowed here.
    try {
        Detach();
    } catch (...) {}
}

void GPPStandInReceiver::Attach(GPPIPCManager& manager) {
    manager.Register(GPPJobNotifier::cNewJobMessage, this);
    try {
        manager.Register(GPPJobNotifier::cTerminateMessage, this);
    } catch (...) {
        manager.Unregister(GPPJobNotifier::cNewJobMessage, this);
        throw;
    }
    mManager = &manager;
    // Read only once both registrations have succeeded.
    mRegistrationID = manager.GetRegistrationID();
}

void GPPStandInReceiver::Detach() {
    if (mManager == nullptr)
        return;
    GPPIPCManager& manager = *mManager;
    // Cleared before unregistering, so a later Detach, such as the destructor's, returns at once
    // even if an Unregister below throws.
    mManager = nullptr;
    manager.Unregister(GPPJobNotifier::cTerminateMessage, this);
    manager.Unregister(GPPJobNotifier::cNewJobMessage, this);
}

void GPPStandInReceiver::HandleMessage(GPPIPCMessage const& message) {
    if (message.GetMessageID() == GPPJobNotifier::cTerminateMessage) {
        // The caller's poll loop sees this flag and ends; message handling itself goes on.
        mTerminate = true;
        return;
    }
    if (message.GetMessageID() == GPPJobNotifier::cNewJobMessage)
        Record(message, mRegistrationID);
}

void GPPStandInReceiver::Record(GPPIPCMessage const& message, int registrationID) {
    // Stamped as it is taken: a reader of the notice file may see the line before the event.
    const std::int64_t received = ToolEventLog::NowMicroseconds();
    const GPPJobInfo info = GPPJobInfo::FromUTF8(message.GetData());
    // An invalid notice never reaches the guard, and its detail stays empty.
    std::string verdict = "invalid";
    std::string detail;
    if (info.IsValid())
        verdict = VerdictName(mGuard.Check(RawJobPath(message.GetData()), detail));
    const std::string user = GStdSupport::ToUTF8(info.GetUserName());
    const std::string job = GStdSupport::ToUTF8(info.GetJobPath().GetNativePathString());
    const std::string printer = GStdSupport::ToUTF8(info.GetPrinterName());
    const std::string port = GStdSupport::ToUTF8(info.GetPortName());
    const std::string printerID = GStdSupport::ToUTF8(info.GetPrinterID());
    bool const written =
            mLog.Append({std::to_string(message.GetSenderProcessID()), std::to_string(registrationID), verdict, user,
                         job, printer, port, std::to_string(info.GetCopyCount()), printerID, detail});
    // A failed append is counted, not thrown; the event then carries written false.
    if (!written)
        ++mLostLines;
    if (mEvents != nullptr)
        mEvents->WriteAt(received, "notice",
                         {{"sender", static_cast<std::int64_t>(message.GetSenderProcessID())},
                          {"registration", registrationID},
                          {"verdict", verdict},
                          {"user", user},
                          {"job", job},
                          {"printer", printer},
                          {"port", port},
                          {"copies", static_cast<std::int64_t>(info.GetCopyCount())},
                          {"printer_id", printerID},
                          {"detail", detail},
                          {"written", written}});
}

void GPPStandInReceiver::AddSecondRegistration() {
    mSecondTable = GAutoPtr<GPPIPCMessageQueueMgr>(new GPPIPCMessageQueueMgr(false, 0));
    int const id = mSecondTable->Register(getpid());
    // An ID of 0 means no table entry was made, and no queue is opened.
    if (id == 0)
        throw GSimpleException(GException::cUnknownIPCVersion);
    bool created = false;
    mSecondQueue = GAutoPtr<GPPIPCMessageQueue>(
            new GPPIPCMessageQueue(GSessionInfo::GetInstance()->GetCurrentSession(), getpid(), id, created));
    // Set last, so it stays 0 when the queue cannot be made.
    mSecondID = id;
}

void GPPStandInReceiver::ReadSecondQueue() {
    // Does nothing unless AddSecondRegistration has succeeded.
    if (mSecondQueue.Get() == nullptr)
        return;
    GTable<GSmartPtr<GPPIPCMessage>> messages;
    mSecondQueue->ReadPendingMessages(messages);
    for (int i = 0; i < messages.GetCount(); ++i) {
        GPPIPCMessage const& message = *messages[i];
        // Unlike HandleMessage's single message, the loop goes on after a terminate, so notices
        // behind it in the same batch are still recorded.
        if (message.GetMessageID() == GPPJobNotifier::cNewJobMessage)
            Record(message, mSecondID);
        else if (message.GetMessageID() == GPPJobNotifier::cTerminateMessage)
            mTerminate = true;
    }
}
