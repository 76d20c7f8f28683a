#include "printerprocessor/ipc/GPPIPCManager.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "core/base/GException.h"
#include "core/signals/GBasicSignals.h"
#include "core/signals/GSignal.h"
#include "mac/ipc/PUNIXIPMutexImp.h"
#include "printerprocessor/ipc/GPPIPCReceiver.h"
#include "printerprocessor/queues/GPPIPCMessageQueue.h"
#include "printerprocessor/queues/GPPIPCMessageQueueMgr.h"
#include "printerprocessor/sharedmemory/GSharedMemoryLocker.h"
#include "support/Elapsed.h"
#include "support/ExceptionID.h"
#include "support/ForkedChild.h"
#include "support/ProcessStates.h"
#include "support/Sanitizers.h"
#include "support/SharedMemoryWords.h"
#include "support/ShmTestEnvironment.h"
#include "support/UnprivilegedChild.h"
#include "support/ScopedEnvironment.h"
#include "support/Watchdog.h"

namespace {

constexpr int cNotice = 145;
constexpr int cSession = -1;
// One send to a receiver that never reads waits its whole bound on the monotonic clock, in looks
// 10 ms apart that no drain cuts short.
constexpr long long cFullWaitMs = GPPIPCManager::cWaitMs;

// What a receiver child records, in memory shared with the test process; the test steers the
// child through command.
struct SharedLog {
    static constexpr int cMax = 256;
    static constexpr int cText = 48;
    enum Command { cHold = 0, cRead = 1, cStop = 2 };

    std::atomic<int> command{cRead};
    std::atomic<int> registrationID{0};
    std::atomic<int> count{0};
    int senders[cMax];
    char texts[cMax][cText];

    void Add(int sender, const GBuffer& data) {
        const int at = count.load();
        if (at >= cMax)
            return;
        senders[at] = sender;
        const int n = data.GetLength() < cText - 1 ? data.GetLength() : cText - 1;
        std::memcpy(texts[at], data.GetPtr(), static_cast<size_t>(n));
        texts[at][n] = 0;
        count.store(at + 1);
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (int i = 0; i < count.load(); ++i)
            out.push_back(texts[i]);
        return out;
    }
};

struct Unmap {
    void operator()(SharedLog* log) const { munmap(log, sizeof(SharedLog)); }
};
using SharedLogPtr = std::unique_ptr<SharedLog, Unmap>;

SharedLogPtr NewSharedLog(SharedLog::Command start = SharedLog::cRead) {
    void* memory = mmap(nullptr, sizeof(SharedLog), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        std::abort();
    SharedLogPtr log(new (memory) SharedLog);
    log->command = start;
    return log;
}

class LogReceiver : public GPPIPCReceiver {
public:
    explicit LogReceiver(SharedLog* log) : mLog(log) {}
    void HandleMessage(const GPPIPCMessage& message) override { mLog->Add(message.GetSenderProcessID(), message.GetData()); }

private:
    SharedLog* mLog;
};

// A second queue of the same process, registered and read by hand the way the manager reads
// its own: drained under its lock, the flag lowered there.
class SecondQueue {
public:
    explicit SecondQueue(SharedLog* log) : mLog(log) {
        mID = mTable.Register(getpid());
        bool created = false;
        mQueue = std::make_unique<GPPIPCMessageQueue>(cSession, getpid(), mID, created);
    }
    void Read() {
        GTable<GSmartPtr<GPPIPCMessage> > messages;
        GSharedMemoryLocker<GSharedMemoryBase<PUNIXSharedMemory> > lock(mQueue->GetMemory());
        mQueue->ReadPendingMessages(messages);
        mTable.SetFlag(getpid(), mID, false);
        for (const GSmartPtr<GPPIPCMessage>& message : messages)
            mLog->Add(message->GetSenderProcessID(), message->GetData());
    }

private:
    SharedLog* mLog;
    GPPIPCMessageQueueMgr mTable{false, 0};
    int mID = 0;
    std::unique_ptr<GPPIPCMessageQueue> mQueue;
};

// A receiving process: registers for notices, says ready, then reads every 10 ms while told to,
// until told to stop (bounded, so a lost parent never leaves it running).
int ReceiverBody(ForkedChild& self, SharedLog* log, bool twice = false) {
    GPPIPCManager::Initialize();
    GPPIPCManager* manager = GPPIPCManager::GetInstance();
    LogReceiver receiver(log);
    manager->Register(cNotice, &receiver);
    log->registrationID = manager->GetRegistrationID();
    std::unique_ptr<SecondQueue> second = twice ? std::make_unique<SecondQueue>(log) : nullptr;
    self.Signal();
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (log->command != SharedLog::cStop) {
        if (Clock::now() > deadline)
            return 90;
        if (log->command == SharedLog::cRead) {
            manager->ForceProcessPendingMessages();
            if (second)
                second->Read();
        }
        usleep(10000);
    }
    second.reset();
    manager->ForceProcessPendingMessages();
    manager->Unregister(cNotice, &receiver);
    GPPIPCManager::Finalize();
    return 0;
}

std::unique_ptr<ForkedChild> StartReceiver(SharedLog* log, bool twice = false) {
    auto child = std::make_unique<ForkedChild>([log, twice](ForkedChild& self) { return ReceiverBody(self, log, twice); });
    if (!child->AwaitSignal())
        ADD_FAILURE() << "receiver did not get ready";
    return child;
}

int StopReceiver(ForkedChild& child, SharedLog* log) {
    log->command = SharedLog::cStop;
    return child.Wait(15000);
}

// The objects left of a queue: its segment and its mutex.
std::vector<std::string> QueueObjects(int pid, int registrationID) {
    const std::string id = "P" + std::to_string(pid) + "MQ" + std::to_string(registrationID);
    std::vector<std::string> left;
    for (const std::string& name : ShmTestEnvironment::Leftovers(ShmTestEnvironment::Prefix()))
        if (name.size() > id.size() && name.compare(name.size() - id.size(), id.size(), id) == 0)
            left.push_back(name);
    return left;
}

int DeadPID() {
    ForkedChild child([](ForkedChild&) { return 0; });
    child.Wait();
    return child.Pid();
}

// Puts an entry for a process that is not ours straight into the session's table.
void PutEntry(GPPIPCMessageQueueMgr& table, int pid, int registrationID, int flag = 0) {
    GSharedMemoryLocker<GPPIPCMessageQueueMgr::Table> lock(table.GetTable());
    const int end = Word(table.GetTable(), 8);
    SetWord(table.GetTable(), end, pid);
    SetWord(table.GetTable(), end + 4, registrationID);
    SetWord(table.GetTable(), end + 8, flag);
    SetWord(table.GetTable(), 8, end + 12);
}

GBuffer Text(const std::string& text) { return GBuffer(text.c_str()); }

class GPPIPCManagerTest : public ::testing::Test {
protected:
    void TearDown() override {
        while (GPPIPCManager::GetInstance() != nullptr)
            GPPIPCManager::Finalize();
    }
    static GPPIPCManager& Manager() {
        if (GPPIPCManager::GetInstance() == nullptr)
            GPPIPCManager::Initialize();
        return *GPPIPCManager::GetInstance();
    }
};

TEST_F(GPPIPCManagerTest, InitializeAndFinalizeAreCountedAndClamped) {
    EXPECT_EQ(nullptr, GPPIPCManager::GetInstance());
    GPPIPCManager::Initialize();
    GPPIPCManager* first = GPPIPCManager::GetInstance();
    ASSERT_NE(nullptr, first);
    GPPIPCManager::Initialize();
    EXPECT_EQ(first, GPPIPCManager::GetInstance());
    GPPIPCManager::Finalize();
    EXPECT_EQ(first, GPPIPCManager::GetInstance());
    GPPIPCManager::Finalize();
    EXPECT_EQ(nullptr, GPPIPCManager::GetInstance());
    // A Finalize too many must not let the next Initialize count from below zero.
    GPPIPCManager::Finalize();
    GPPIPCManager::Initialize();
    EXPECT_NE(nullptr, GPPIPCManager::GetInstance());
    GPPIPCManager::Finalize();
    EXPECT_EQ(nullptr, GPPIPCManager::GetInstance());
}

TEST_F(GPPIPCManagerTest, ListeningStatesAndWaitTillListening) {
    Watchdog watchdog(std::chrono::seconds(30), "listening states");
    GPPIPCManager& manager = Manager();
    const int dead = DeadPID();
    EXPECT_EQ(GPPIPCManager::cNotRegistered, manager.GetListeningState(getpid()));
    EXPECT_EQ(40152, ThrownID([&] { manager.WaitTillListening(dead); }));
    auto start = Clock::now();
    EXPECT_EQ(40150, ThrownID([&] { manager.WaitTillListening(getpid(), 300); }));
    EXPECT_LT(MillisecondsSince(start), 2000);

    LogReceiver receiver(nullptr);
    manager.Register(cNotice, &receiver);
    EXPECT_EQ(GPPIPCManager::cListening, manager.GetListeningState(getpid()));
    EXPECT_NO_THROW(manager.WaitTillListening(getpid(), 0));
    {
        GPPIPCMessageQueueMgr table(false, 0);
        PutEntry(table, dead, 99);
        EXPECT_EQ(GPPIPCManager::cNotReachable, manager.GetListeningState(dead));
        table.Unregister(dead);
    }
    manager.Unregister(cNotice, &receiver);
    EXPECT_EQ(GPPIPCManager::cNotRegistered, manager.GetListeningState(getpid()));
}

TEST_F(GPPIPCManagerTest, SendToAProcessWithoutRegistrationReportsFalseAtOnce) {
    // A send that waited for a receiver would wait ten minutes here (the wait is read at the
    // process's first send), which the watchdog ends as a failure.
    ScopedEnvironment environment;
    environment.Set("TROVEL_NOTICE_WAIT_MS", "600000");
    const Watchdog watchdog(std::chrono::seconds(300), "sends to nobody");
    EXPECT_FALSE(Manager().SendOnceRaw(getppid(), cNotice, Text("nobody")));
    EXPECT_FALSE(Manager().BroadcastOnceRaw(cNotice, Text("nobody")));
}

// Registering opens the process's own queue and keeps it; the last Unregister removes the
// registration, the queue and the repeater subscription, and leaves nothing in /dev/shm.
TEST_F(GPPIPCManagerTest, RegistrationLivesFromFirstRegisterToLastUnregister) {
    GPPIPCManager& manager = Manager();
    LogReceiver a(nullptr), b(nullptr);
    auto repeaterReceivers = [] {
        GSignal<GEmptyMessage>* signal = GSignal<GEmptyMessage>::FindSignal(GBasicSignals::cRepeaterTime);
        return signal == nullptr ? 0 : signal->GetReceiverCount();
    };
    manager.Register(cNotice, &a);
    const int id = manager.GetRegistrationID();
    ASSERT_GT(id, 0);
    EXPECT_EQ(1, repeaterReceivers());
    manager.Register(146, &b);
    manager.Register(cNotice, &b);
    EXPECT_EQ(id, manager.GetRegistrationID());
    const std::string queueName = ShmTestEnvironment::Prefix() + "KvoShDP" + std::to_string(getpid()) + "MQ" + std::to_string(id);
    auto queueExists = [&] {
        for (const std::string& name : ShmTestEnvironment::Leftovers(ShmTestEnvironment::Prefix()))
            if (name == queueName)
                return true;
        return false;
    };
    EXPECT_TRUE(queueExists());
    manager.Unregister(cNotice, &a);
    manager.Unregister(cNotice, &b);
    manager.Unregister(999, &b);  // unknown: nothing
    EXPECT_EQ(id, manager.GetRegistrationID());
    EXPECT_TRUE(queueExists());
    manager.Unregister(146, &b);
    EXPECT_EQ(0, manager.GetRegistrationID());
    EXPECT_EQ(0, repeaterReceivers());
    EXPECT_FALSE(queueExists());
    GPPIPCMessageQueueMgr table(false, 0);
    EXPECT_FALSE(table.IsRegistered(getpid()));
}

// Messages put into our own queue as a sender would: read only while the flag is raised (any
// non-zero value), dispatched in order to the receivers of their ID, the flag lowered after.
class DispatchTest : public GPPIPCManagerTest {
protected:
    void SetUp() override {
        Manager().Register(cNotice, &mFirst);
        mQueue = std::make_unique<GPPIPCMessageQueue>(cSession, getpid(), Manager().GetRegistrationID());
    }
    void TearDown() override {
        mQueue.reset();
        GPPIPCManagerTest::TearDown();
    }
    void Put(const std::string& text, int messageID = cNotice, int flag = 1) {
        ASSERT_TRUE(mQueue->TryToAddRawMessage(messageID, Text(text)));
        GPPIPCMessageQueueMgr table(false, 0);
        GSharedMemoryLocker<GPPIPCMessageQueueMgr::Table> lock(table.GetTable());
        const int end = Word(table.GetTable(), 8);
        for (int at = 12; at < end; at += 12) {
            if (Word(table.GetTable(), at) == getpid())
                SetWord(table.GetTable(), at + 8, flag);
        }
    }
    bool Flag() {
        GPPIPCMessageQueueMgr table(false, 0);
        return table.GetFlag(getpid(), Manager().GetRegistrationID());
    }

    struct Calls : GPPIPCReceiver {
        std::vector<std::string> seen;
        std::function<void(const GPPIPCMessage&)> then;
        void HandleMessage(const GPPIPCMessage& message) override {
            seen.push_back(std::string(reinterpret_cast<const char*>(message.GetData().GetPtr()), message.GetData().GetLength()));
            if (then)
                then(message);
        }
    };
    Calls mFirst;
    std::unique_ptr<GPPIPCMessageQueue> mQueue;
};

TEST_F(DispatchTest, ReadOnlyWhileFlaggedInOrderThenFlagLowered) {
    ASSERT_TRUE(mQueue->TryToAddRawMessage(cNotice, Text("unflagged")));
    Manager().ProcessReceivedMessages();
    EXPECT_TRUE(mFirst.seen.empty());
    Put("second", cNotice, 2);
    Put("other ID", 146, 2);
    Manager().ProcessReceivedMessages();
    EXPECT_EQ((std::vector<std::string>{"unflagged", "second"}), mFirst.seen);
    EXPECT_FALSE(Flag());
    EXPECT_TRUE(mQueue->IsEmpty());
}

TEST_F(DispatchTest, RepeaterSignalDispatchesAndSwallowsAThrowingReceiver) {
    Calls second;
    Manager().Register(cNotice, &second);
    mFirst.then = [](const GPPIPCMessage&) { throw GSimpleException(40163); };
    Put("a");
    Put("b");
    GBasicSignals::DevoteTimeToRepeaters();
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), mFirst.seen);
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), second.seen);
}

// A receiver that unregisters itself and a later one inside its call: the later one is not
// called; the queue and the registration stay while receivers remain, and a nested read does
// nothing.
TEST_F(DispatchTest, ReceiversUnregisterAndReadAgainDuringDispatch) {
    Calls second, third;
    Manager().Register(cNotice, &second);
    Manager().Register(cNotice, &third);
    mFirst.then = [&](const GPPIPCMessage&) {
        Put("nested");
        Manager().ForceProcessPendingMessages();
        Manager().Unregister(cNotice, &mFirst);
        Manager().Unregister(cNotice, &third);
    };
    Put("one");
    Manager().ProcessReceivedMessages();
    EXPECT_EQ(std::vector<std::string>{"one"}, mFirst.seen);
    EXPECT_EQ(std::vector<std::string>{"one"}, second.seen);
    EXPECT_TRUE(third.seen.empty());
    EXPECT_TRUE(Flag());
    Manager().ProcessReceivedMessages();
    EXPECT_EQ((std::vector<std::string>{"one", "nested"}), second.seen);
    EXPECT_EQ(std::vector<std::string>{"one"}, mFirst.seen);
    // The last receiver leaving inside dispatch releases the registration safely.
    second.then = [&](const GPPIPCMessage&) { Manager().Unregister(cNotice, &second); };
    Put("last");
    mQueue.reset();
    Manager().ProcessReceivedMessages();
    EXPECT_EQ(0, Manager().GetRegistrationID());
}

// A handler that ends the manager (a terminate message): the other receivers still get the
// message, the instance is gone for callers at once and deleted when the dispatch ends.
TEST_F(DispatchTest, FinalizeFromAHandlerEndsTheManagerAfterTheDispatch) {
    Calls second;
    Manager().Register(cNotice, &second);
    mFirst.then = [this](const GPPIPCMessage& message) {
        if (message.GetData() == Text("terminate")) {
            // Left for the manager's last read as it goes.
            Put("late");
            GPPIPCManager::Finalize();
            EXPECT_EQ(nullptr, GPPIPCManager::GetInstance());
        }
    };
    Put("terminate");
    Put("after");
    GBasicSignals::DevoteTimeToRepeaters();
    EXPECT_EQ(nullptr, GPPIPCManager::GetInstance());
    EXPECT_EQ((std::vector<std::string>{"terminate", "after", "late"}), second.seen);
    GPPIPCMessageQueueMgr table(false, 0);
    EXPECT_FALSE(table.IsRegistered(getpid()));
}

TEST_F(GPPIPCManagerTest, TooLargeMessageThrowsAndKeepsTheRegistration) {
    GPPIPCManager& manager = Manager();
    LogReceiver receiver(nullptr);
    manager.Register(cNotice, &receiver);
    GBuffer large;
    large.SetLength(GPPIPCMessageQueue::cQueueSize);
    EXPECT_EQ(40153, ThrownID([&] { manager.SendOnceRaw(getpid(), cNotice, large); }));
    EXPECT_EQ(40153, ThrownID([&] { manager.BroadcastOnceRaw(cNotice, large); }));
    EXPECT_EQ(GPPIPCManager::cListening, manager.GetListeningState(getpid()));
    manager.Unregister(cNotice, &receiver);
}

// Cross-process cases: a child registers as receiver and reads every 10 ms when told to.

TEST_F(GPPIPCManagerTest, SentMessageIsTakenExactlyOnce) {
    Watchdog watchdog(std::chrono::seconds(60), "one message");
    SharedLogPtr log = NewSharedLog();
    auto child = StartReceiver(log.get());
    GPPIPCManager& manager = Manager();
    EXPECT_EQ(GPPIPCManager::cListening, manager.GetListeningState(child->Pid()));
    const auto start = Clock::now();
    EXPECT_TRUE(manager.SendOnceRaw(child->Pid(), cNotice, Text("job 1")));
    EXPECT_LT(MillisecondsSince(start), 1500);
    EXPECT_EQ(0, StopReceiver(*child, log.get()));
    EXPECT_EQ(std::vector<std::string>{"job 1"}, log->Texts());
    EXPECT_EQ(getpid(), log->senders[0]);
    EXPECT_EQ(GPPIPCManager::cNotRegistered, manager.GetListeningState(child->Pid()));
}

// A message the receiver did not read within the wait is reported as not delivered and taken
// back, so it never arrives later; an equal record another sender had queued is that sender's
// and stays (the send waited on it, as the once rule says).
TEST_F(GPPIPCManagerTest, UnreadMessageIsTakenBackAndNeverArrives) {
    Watchdog watchdog(std::chrono::seconds(60), "unread message");
    SharedLogPtr log = NewSharedLog(SharedLog::cHold);
    auto child = StartReceiver(log.get());
    const int otherSender = DeadPID();
    {
        GPPIPCMessageQueue queue(cSession, child->Pid(), log->registrationID);
        ASSERT_TRUE(queue.TryToAddRawMessage(otherSender, cNotice, Text("theirs")));
    }
    GPPIPCManager& manager = Manager();
    const auto start = Clock::now();
    EXPECT_FALSE(manager.SendOnceRaw(child->Pid(), cNotice, Text("late")));
    EXPECT_FALSE(manager.SendOnceRaw(child->Pid(), cNotice, Text("theirs")));
    EXPECT_GE(MillisecondsSince(start), 2 * cFullWaitMs);
    EXPECT_EQ(GPPIPCManager::cListening, manager.GetListeningState(child->Pid()));
    log->command = SharedLog::cRead;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (log->count == 0 && Clock::now() < deadline)
        usleep(10000);
    // The receiver reads once more as it stops: a message that came late would be logged then.
    EXPECT_EQ(0, StopReceiver(*child, log.get()));
    EXPECT_EQ(std::vector<std::string>{"theirs"}, log->Texts());
    EXPECT_EQ(otherSender, log->senders[0]);
}

TEST_F(GPPIPCManagerTest, KilledReceiverIsSweptAndSendFailsQuickly) {
    Watchdog watchdog(std::chrono::seconds(60), "killed receiver");
    SharedLogPtr log = NewSharedLog();
    auto child = StartReceiver(log.get());
    const int id = log->registrationID;
    child->Kill(SIGKILL);
    // Not reaped: a zombie has ended as well.
    ASSERT_TRUE(child->AwaitZombie());
    GPPIPCManager& manager = Manager();
    const auto start = Clock::now();
    EXPECT_FALSE(manager.SendOnceRaw(child->Pid(), cNotice, Text("to the dead")));
    EXPECT_LT(MillisecondsSince(start), 1000);
    {
        GPPIPCMessageQueueMgr table(false, 0);
        EXPECT_FALSE(table.IsRegistered(child->Pid()));
    }
    EXPECT_EQ(GPPIPCManager::cNotRegistered, manager.GetListeningState(child->Pid()));
    // The sweep that dropped its entry also unlinked the queue that only it used.
    EXPECT_TRUE(QueueObjects(child->Pid(), id).empty());
    child->Wait();
    GPPIPCManager::Finalize();
    // The dead child's hold on the table's mutex is never given back.
    shm_unlink(("/" + ShmTestEnvironment::Prefix() + "KvoShLGIPC_PP").c_str());
}

// The receiver dies while the sender waits for it to read: the sender stops waiting, reports
// false, and the dead receiver's registrations are swept.
TEST_F(GPPIPCManagerTest, ReceiverKilledAfterTheAppendEndsTheWaitWithFalse) {
    Watchdog watchdog(std::chrono::seconds(60), "receiver killed during the wait");
    SharedLogPtr log = NewSharedLog(SharedLog::cHold);
    auto child = StartReceiver(log.get());
    const int id = log->registrationID;
    const pid_t target = child->Pid();
    // Killed once the message is in its queue: the sender is waiting then, on any machine.
    std::thread killer([target, id] {
        {
            GPPIPCMessageQueue queue(cSession, target, id);
            while (!queue.ContainsRawMessage(cNotice, Text("unread")))
                usleep(1000);
        }
        kill(target, SIGKILL);
    });
    GPPIPCManager& manager = Manager();
    const auto start = Clock::now();
    EXPECT_FALSE(manager.SendOnceRaw(target, cNotice, Text("unread")));
    // Before the whole wait that an unread message costs.
    EXPECT_LT(MillisecondsSince(start), cFullWaitMs);
    killer.join();
    EXPECT_EQ(GPPIPCManager::cNotRegistered, manager.GetListeningState(target));
    EXPECT_TRUE(QueueObjects(target, id).empty());
    child->Wait();
    GPPIPCManager::Finalize();
    shm_unlink(("/" + ShmTestEnvironment::Prefix() + "KvoShLGIPC_PP").c_str());
}

// A receiver stopped while it holds its queue's lock costs the sender one lock bound; it is
// alive, so it keeps its registration and gets the next message once it runs again.
TEST_F(GPPIPCManagerTest, StoppedReceiverHoldingItsQueueLockIsGivenUpWithinTheBound) {
    Watchdog watchdog(std::chrono::seconds(60), "stopped receiver");
    SharedLogPtr log = NewSharedLog();
    auto child = std::make_unique<ForkedChild>([&](ForkedChild& self) {
        GPPIPCManager::Initialize();
        LogReceiver receiver(log.get());
        GPPIPCManager::GetInstance()->Register(cNotice, &receiver);
        log->registrationID = GPPIPCManager::GetInstance()->GetRegistrationID();
        {
            GPPIPCMessageQueue mine(cSession, getpid(), log->registrationID);
            GSharedMemoryLocker<GSharedMemoryBase<PUNIXSharedMemory> > lock(mine.GetMemory());
            self.Signal();
            raise(SIGSTOP);
        }
        while (log->command != SharedLog::cStop) {
            GPPIPCManager::GetInstance()->ForceProcessPendingMessages();
            usleep(10000);
        }
        GPPIPCManager::Finalize();
        return 0;
    });
    ASSERT_TRUE(child->AwaitSignal());
    const int old = PUNIXIPMutexImp::GetLockTimeout();
    PUNIXIPMutexImp::SetLockTimeout(500);
    GPPIPCManager& manager = Manager();
    auto start = Clock::now();
    EXPECT_FALSE(manager.SendOnceRaw(child->Pid(), cNotice, Text("blocked")));
    EXPECT_LT(MillisecondsSince(start), 500 + 1500);
    PUNIXIPMutexImp::SetLockTimeout(old);
    GPPIPCMessageQueueMgr table(false, 0);
    EXPECT_TRUE(table.IsRegistered(child->Pid()));
    // Continued once it has stopped: a SIGCONT before its own SIGSTOP would be lost.
    ASSERT_TRUE(AwaitProcessStopped(child->Pid()));
    kill(child->Pid(), SIGCONT);
    EXPECT_TRUE(manager.SendOnceRaw(child->Pid(), cNotice, Text("after")));
    EXPECT_EQ(0, StopReceiver(*child, log.get()));
    EXPECT_EQ(std::vector<std::string>{"after"}, log->Texts());
}

// Sender processes at once to one receiver: every message arrives exactly once and every send
// reports true, though senders raise and lower the same flag.
TEST_F(GPPIPCManagerTest, ConcurrentSendersEachMessageArrivesOnce) {
    Watchdog watchdog(std::chrono::seconds(120), "concurrent senders");
    constexpr int cSenders = 4;
    constexpr int cMessages = 8;
    const int receiver = getpid();
    std::vector<std::unique_ptr<ForkedChild> > senders;
    for (int s = 0; s < cSenders; ++s) {
        senders.push_back(std::make_unique<ForkedChild>([s, receiver](ForkedChild& self) {
            if (!self.AwaitGo(30000))
                return 90;
            GPPIPCManager::Initialize();
            int failed = 0;
            for (int m = 0; m < cMessages; ++m) {
                const std::string text = "s" + std::to_string(s) + "m" + std::to_string(m);
                failed += GPPIPCManager::GetInstance()->SendOnceRaw(receiver, cNotice, Text(text)) ? 0 : 1;
            }
            GPPIPCManager::Finalize();
            return failed;
        }));
    }
    SharedLogPtr log = NewSharedLog();
    LogReceiver logger(log.get());
    Manager().Register(cNotice, &logger);
    for (auto& sender : senders)
        sender->Go();
    std::vector<int> results(cSenders, -1);
    const auto deadline = Clock::now() + std::chrono::seconds(90);
    for (int done = 0; done < cSenders && Clock::now() < deadline;) {
        Manager().ForceProcessPendingMessages();
        usleep(10000);
        for (int s = 0; s < cSenders; ++s) {
            if (results[s] == -1) {
                const int status = senders[s]->Wait(0);
                if (status != -1) {
                    results[s] = status;
                    ++done;
                }
            }
        }
    }
    Manager().ForceProcessPendingMessages();
    EXPECT_EQ(std::vector<int>(cSenders, 0), results);
    std::vector<std::string> texts = log->Texts();
    ASSERT_EQ(static_cast<size_t>(cSenders * cMessages), texts.size());
    for (int s = 0; s < cSenders; ++s) {
        std::vector<std::string> own;
        for (const std::string& text : texts)
            if (text.compare(0, 2, "s" + std::to_string(s)) == 0)
                own.push_back(text);
        ASSERT_EQ(static_cast<size_t>(cMessages), own.size()) << "sender " << s;
        for (int m = 0; m < cMessages; ++m)
            EXPECT_EQ("s" + std::to_string(s) + "m" + std::to_string(m), own[m]);
    }
    Manager().Unregister(cNotice, &logger);
}

TEST_F(GPPIPCManagerTest, TwoReceiversBothGetEveryMessageInOrder) {
    Watchdog watchdog(std::chrono::seconds(60), "two receivers");
    SharedLogPtr firstLog = NewSharedLog(), secondLog = NewSharedLog();
    auto first = StartReceiver(firstLog.get());
    auto second = StartReceiver(secondLog.get());
    GPPIPCManager& manager = Manager();
    const std::vector<std::string> sent = {"one", "two", "three"};
    for (const std::string& text : sent)
        EXPECT_TRUE(manager.BroadcastOnceRaw(cNotice, Text(text)));
    EXPECT_EQ(0, StopReceiver(*first, firstLog.get()));
    EXPECT_EQ(0, StopReceiver(*second, secondLog.get()));
    EXPECT_EQ(sent, firstLog->Texts());
    EXPECT_EQ(sent, secondLog->Texts());
}

// A process with two registrations gets the message in both queues, and the send is true only
// because both took it.
TEST_F(GPPIPCManagerTest, ProcessRegisteredTwiceGetsTheMessageInEachQueue) {
    Watchdog watchdog(std::chrono::seconds(60), "two queues");
    SharedLogPtr log = NewSharedLog();
    auto child = StartReceiver(log.get(), true);
    EXPECT_EQ(GPPIPCManager::cListening, Manager().GetListeningState(child->Pid()));
    EXPECT_TRUE(Manager().SendOnceRaw(child->Pid(), cNotice, Text("both")));
    EXPECT_EQ(0, StopReceiver(*child, log.get()));
    EXPECT_EQ((std::vector<std::string>{"both", "both"}), log->Texts());
}

// A full queue: the send reports false at once, and the message is not kept: once the receiver
// has made room, neither a later look nor the manager's end delivers it.
TEST_F(GPPIPCManagerTest, FullQueueReportsFalseAndTheMessageNeverArrives) {
    Watchdog watchdog(std::chrono::seconds(60), "full queue");
    SharedLogPtr log = NewSharedLog(SharedLog::cHold);
    auto child = StartReceiver(log.get());
    int fillers = 0;
    {
        GPPIPCMessageQueue queue(cSession, child->Pid(), log->registrationID);
        GBuffer block;
        block.SetLength(8000);
        std::memset(block.GetWritePtr(), 'x', 8000);
        while (queue.TryToAddRawMessage(cNotice, block))
            ++fillers;
        while (queue.TryToAddRawMessage(cNotice, Text("f")))
            ++fillers;
    }
    ASSERT_GT(fillers, 0);
    GPPIPCManager& manager = Manager();
    EXPECT_FALSE(manager.SendOnceRaw(child->Pid(), cNotice, Text("no room")));
    log->command = SharedLog::cRead;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (log->count < fillers && Clock::now() < deadline)
        usleep(10000);
    ASSERT_EQ(fillers, log->count.load());
    GPPIPCManager::Finalize();
    usleep(200000);
    EXPECT_EQ(0, StopReceiver(*child, log.get()));
    std::vector<std::string> texts = log->Texts();
    EXPECT_EQ(static_cast<size_t>(fillers), texts.size());
    EXPECT_EQ(texts.end(), std::find(texts.begin(), texts.end(), "no room"));
}

// The table full of entries of processes that have ended: a new receiver still registers (the
// dead are swept) and is reached.
TEST_F(GPPIPCManagerTest, StaleRegistrationsDoNotKeepANewReceiverOut) {
    Watchdog watchdog(std::chrono::seconds(60), "stale registrations");
    const int dead = DeadPID();
    {
        GPPIPCMessageQueueMgr table(false, 0);
        for (int i = 0; i < GPPIPCMessageQueueMgr::cMaxEntries; ++i)
            PutEntry(table, dead, i + 1);
        EXPECT_EQ(GPPIPCMessageQueueMgr::cTableSize, Word(table.GetTable(), 8));
    }
    SharedLogPtr log = NewSharedLog();
    auto child = StartReceiver(log.get());
    EXPECT_GT(log->registrationID, 0);
    EXPECT_TRUE(Manager().SendOnceRaw(child->Pid(), cNotice, Text("through")));
    EXPECT_EQ(0, StopReceiver(*child, log.get()));
    EXPECT_EQ(std::vector<std::string>{"through"}, log->Texts());
}

// A sender that runs out of descriptors fails its send, but the receiver lives and keeps its
// registration; the sender's next send, with descriptors again, reaches it.
TEST_F(GPPIPCManagerTest, TransientFailureDoesNotUnregisterALivingReceiver) {
#ifdef TROVEL_TEST_UNDER_SANITIZER
    // The sanitizers' own checks need descriptors and report nonsense without them; the stopped
    // receiver's case covers a passing failure there.
    GTEST_SKIP() << "descriptor exhaustion confuses the sanitizer runtime";
#endif
    Watchdog watchdog(std::chrono::seconds(60), "transient failure");
    SharedLogPtr log = NewSharedLog();
    auto receiver = StartReceiver(log.get());
    const int target = receiver->Pid();
    const int result = ForkedChild::RunCheck([target] {
        GPPIPCManager::Initialize();
        GPPIPCManager* manager = GPPIPCManager::GetInstance();
        std::vector<int> spare;
        for (int fd; (fd = dup(0)) >= 0;)
            spare.push_back(fd);
        const bool sent = manager->SendOnceRaw(target, cNotice, Text("no descriptors"));
        for (int fd : spare)
            close(fd);
        if (sent)
            return 1;
        if (!manager->SendOnceRaw(target, cNotice, Text("descriptors again")))
            return 2;
        GPPIPCManager::Finalize();
        return 0;
    });
    EXPECT_EQ(0, result);
    GPPIPCMessageQueueMgr table(false, 0);
    EXPECT_TRUE(table.IsRegistered(target));
    EXPECT_EQ(0, StopReceiver(*receiver, log.get()));
    EXPECT_EQ(std::vector<std::string>{"descriptors again"}, log->Texts());
}

// Another user's registration table cannot be opened: the manager starts anyway and reports
// every send as not delivered; registering as a receiver is refused with an error.
TEST_F(GPPIPCManagerTest, UnopenableTableStartsAnywayAndSendsReportFalse) {
    if (!UnprivilegedChild::IsRoot())
        GTEST_SKIP() << "needs root to run a check as another user";
    // The table is made by this user before the child starts; the child has no manager yet.
    GPPIPCMessageQueueMgr table(false, 0);
    const int target = getpid();
    ASSERT_GT(table.Register(target), 0);
    const int result = UnprivilegedChild::Run([target] {
        try {
            GPPIPCManager::Initialize();
        } catch (...) {
            return 1;
        }
        GPPIPCManager* other = GPPIPCManager::GetInstance();
        if (other == nullptr)
            return 2;
        if (other->SendOnceRaw(target, cNotice, Text("denied")))
            return 3;
        if (other->GetListeningState(target) != GPPIPCManager::cNotRegistered)
            return 4;
        LogReceiver refused(nullptr);
        try {
            other->Register(cNotice, &refused);
            return 5;
        } catch (const GException&) {
        }
        GPPIPCManager::Finalize();
        return 0;
    });
    EXPECT_EQ(0, result);
    EXPECT_TRUE(table.IsRegistered(target));
}

}  // namespace
