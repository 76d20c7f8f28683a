// The hand-off against peers that break the shared layouts or the locks: a process of ours that
// writes damage into a receiver's queue, holds a lock word for good, or keeps a queue's lock most
// of the time, and receivers killed outright. No notice is reported delivered unless it was read,
// none arrives after a false, every wait keeps its bound, and a killed receiver leaves nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include "core/values/GSessionInfo.h"
#include "mac/ipc/PUNIXIPMutexImp.h"
#include "printerprocessor/ipc/GPPIPCManager.h"
#include "printerprocessor/layers/GCCLTrovelCoreLayer.h"
#include "printerprocessor/queues/GPPIPCMessageQueue.h"
#include "printerprocessor/queues/GPPIPCMessageQueueMgr.h"
#include "printerprocessor/sharedmemory/GSharedMemoryLocker.h"
#include "support/ForkedChild.h"
#include "support/SharedMemoryWords.h"
#include "support/Watchdog.h"
#include "tools/printer-processor/StandInFixture.h"

using namespace standin;

namespace {

// The IPC manager's whole wait for a receiver that does not read.
constexpr long long cFullWaitMs = GPPIPCManager::cWaitMs;
// What a loaded machine under the sanitizers may add to a wait that ends at its bound.
constexpr long long cSlackMs = 2000;
using Memory = GSharedMemoryBase<PUNIXSharedMemory>;

int CurrentSession() { return GSessionInfo::GetInstance()->GetCurrentSession(); }

// A peer process that writes into a receiver's queue, under the queue's lock as any writer
// would: what it writes is damage no reader may trust.
int DamageQueue(const StandIn& receiver, const std::vector<std::pair<int, int> >& words) {
    return ForkedChild::RunCheck([&] {
        GPPIPCMessageQueue queue(CurrentSession(), receiver.Pid(), receiver.Registration());
        GSharedMemoryLocker<Memory> lock(queue.GetMemory());
        for (const std::pair<int, int>& word : words)
            SetWord(queue.GetMemory(), word.first, word.second);
        return 0;
    });
}

// How the bursts of a lock hog end.
enum class HogEnd {
    // With the send's take-back (the receiver never reads): the whole send meets a busy lock.
    cWhenTakenBack,
    // With the send's wait: the lock is then held once from just before the wait's end to just
    // after it, where the send tries to take its record back, and is free after that.
    cAtTheDeadline,
};

// A peer that attaches the receiver's queue and signals. It lets the send place its record, and
// from when it sees the record it holds the queue's lock in 20 ms bursts with a millisecond
// between them, so every look of the send's wait is slow. A gap of a millisecond is one a busy
// machine often lets pass, so the bursts stop at an event of the send, not while the send still
// has to catch a gap within its lock bound. The bound only ends a peer that never sees the record.
void StartLockHog(ForkedChild& hog, const StandIn& receiver, HogEnd end) {
    const int session = CurrentSession();
    const int pid = receiver.Pid();
    const int registration = receiver.Registration();
    hog.Start([=](ForkedChild& self) {
        // The send starts its wait once its record is placed, so the wait ends no later than its
        // bound after the record is seen here; the last hold spans that end.
        constexpr long long cLastHoldBeforeMs = 50;
        constexpr long long cLastHoldAfterMs = 100;
        GPPIPCMessageQueue queue(session, pid, registration);
        self.Signal();
        const auto bound = Clock::now() + std::chrono::seconds(20);
        bool placed = false;
        bool told = false;
        while (!placed && Clock::now() < bound && !(told = self.AwaitGo(0))) {
            {
                GSharedMemoryLocker<Memory> lock(queue.GetMemory());
                placed = !queue.IsEmpty();
            }
            if (!placed)
                usleep(1000);
        }
        if (!placed)
            return 1;
        const auto lastHold = Clock::now() + std::chrono::milliseconds(cFullWaitMs - cLastHoldBeforeMs);
        bool over = false;
        while (!over && Clock::now() < bound && !(told = self.AwaitGo(0))) {
            {
                GSharedMemoryLocker<Memory> lock(queue.GetMemory());
                if (end == HogEnd::cAtTheDeadline && Clock::now() >= lastHold) {
                    usleep((cLastHoldBeforeMs + cLastHoldAfterMs) * 1000);
                    over = true;
                } else {
                    // The receiver never reads: an empty queue is the send's take-back.
                    over = queue.IsEmpty();
                    if (!over)
                        usleep(20000);
                }
            }
            usleep(1000);
        }
        if (!told)
            self.AwaitGo(30000);
        return 0;
    });
}

// The names under this test's prefix that belong to the queue of pid and registration.
std::vector<std::string> QueueObjects(int pid, int registration) {
    const std::string queue = "P" + std::to_string(pid) + "MQ" + std::to_string(registration);
    std::vector<std::string> found;
    for (const std::string& name : ShmTestEnvironment::Leftovers(ShmTestEnvironment::Prefix()))
        if (name.size() >= queue.size() && name.compare(name.size() - queue.size(), queue.size(), queue) == 0)
            found.push_back(name);
    return found;
}

class CoreLayerScope {
public:
    CoreLayerScope() { GCCLTrovelCoreLayer::Initialize(); }
    ~CoreLayerScope() { GCCLTrovelCoreLayer::Finalize(); }
    CoreLayerScope(const CoreLayerScope&) = delete;
    CoreLayerScope& operator=(const CoreLayerScope&) = delete;
};

// The lock bound of this process for one test.
class LockTimeout {
public:
    explicit LockTimeout(int milliseconds) : mOld(PUNIXIPMutexImp::GetLockTimeout()) {
        PUNIXIPMutexImp::SetLockTimeout(milliseconds);
    }
    ~LockTimeout() { PUNIXIPMutexImp::SetLockTimeout(mOld); }
    LockTimeout(const LockTimeout&) = delete;
    LockTimeout& operator=(const LockTimeout&) = delete;

private:
    int mOld;
};

}  // namespace

// The queue's first record is damaged (its size runs past the used area) and the end word
// stands behind it. A record appended behind the damage would never be read; the send cuts the
// damage off first, and the notice arrives.
TEST(PrinterProcessorPeerFault, DamagedFirstRecordIsCutOffBeforeTheAppendAndTheNoticeArrives) {
    const Watchdog watchdog(std::chrono::seconds(60), "damaged first record");
    Sandbox sandbox;
    const std::string job = sandbox.WriteJob("job.pdf", "x");
    LayerScope layer;
    StandIn receiver;
    ASSERT_TRUE(receiver.Start(sandbox.Out() + "/damaged.txt", {"--read-after", "1000"}));
    // Held stopped from before the damage until the notice is appended: the send meets the damage
    // first, however late a busy machine runs this.
    ASSERT_TRUE(StopOutsideItsQueueLock(receiver));
    // Record at 8: version 1, size 9999, sender, message 145, data length 9987; end word 60.
    ASSERT_EQ(0, DamageQueue(receiver, {{8, 1}, {12, 9999}, {16, 1}, {20, 145}, {24, 9987}, {4, 60}}));
    const int session = CurrentSession();
    ForkedChild waker([&](ForkedChild&) {
        // The bound only ends a waker that never sees the append, on however busy a machine.
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        int result = 1;
        while (result != 0 && Clock::now() < deadline) {
            {
                GPPIPCMessageQueue queue(session, receiver.Pid(), receiver.Registration());
                GSharedMemoryLocker<Memory> lock(queue.GetMemory());
                int end = 0;
                queue.GetMemory().SetCursor(4);
                GBinaryShMemUtils::Read(queue.GetMemory(), end);
                if (end != 60)
                    result = 0;
            }
            if (result != 0)
                usleep(2000);
        }
        kill(receiver.Pid(), SIGCONT);
        return result;
    });

    EXPECT_TRUE(Notify(Notice("behind damage", job)));
    EXPECT_EQ(waker.Wait(40000), 0);
    kill(receiver.Pid(), SIGCONT);
    EXPECT_EQ(Count(receiver.AwaitLines(1), "behind damage"), 1) << "reported delivered, so it was read";
    EXPECT_EQ(receiver.Terminate(), 0);
    EXPECT_EQ(Count(receiver.Lines(), "behind damage"), 1);
}

// A peer damages the sender's own record while the sender waits: a reader stops there and never
// gets it, so the send reports false and the notice never arrives later.
TEST(PrinterProcessorPeerFault, DamageInFrontOfTheRecordDuringTheWaitGivesFalseAndNoLateNotice) {
    const Watchdog watchdog(std::chrono::seconds(60), "damage during the wait");
    Sandbox sandbox;
    const std::string job = sandbox.WriteJob("job.pdf", "x");
    LayerScope layer;
    StandIn receiver;
    ASSERT_TRUE(receiver.Start(sandbox.Out() + "/hidden.txt"));
    // Held stopped until the send has returned. A drain drops what lies behind damage with it: one
    // that ran before the send looked would leave no trace the send could tell from a read.
    ASSERT_TRUE(StopOutsideItsQueueLock(receiver));
    const int session = CurrentSession();
    ForkedChild peer([&](ForkedChild& self) {
        // Once the notice is queued (end past the header), break the size of the first record,
        // and say so while the queue is still locked: the send, which looks under that lock,
        // returns only after it. The lock is held for a look only, so the send can place its
        // record. The bound only ends a peer that never sees it.
        GPPIPCMessageQueue queue(session, receiver.Pid(), receiver.Registration());
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < deadline) {
            {
                GSharedMemoryLocker<Memory> lock(queue.GetMemory());
                if (Word(queue.GetMemory(), 4) > GPPIPCMessageQueue::cQueueHeaderSize) {
                    SetWord(queue.GetMemory(), 12, 1 << 20);
                    self.Signal();
                    return 0;
                }
            }
            usleep(2000);
        }
        return 1;
    });

    // A busy machine may not run the peer while the send waits; the send then takes its record
    // back undamaged and nothing is shown. Sent again until the peer has damaged one (a notice
    // not read is taken back, so none of them may arrive); the bound is the peer's.
    bool damaged = false;
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (!damaged && Clock::now() < deadline) {
        EXPECT_FALSE(Notify(Notice("hidden", job)));
        damaged = peer.AwaitSignal(0);
    }
    EXPECT_TRUE(damaged);
    EXPECT_EQ(peer.Wait(40000), 0);
    kill(receiver.Pid(), SIGCONT);
    EXPECT_TRUE(Notify(Notice("after", job)));
    const std::vector<Line> lines = receiver.AwaitLines(1);
    EXPECT_EQ(Count(lines, "after"), 1);
    EXPECT_EQ(receiver.Terminate(), 0);
    EXPECT_EQ(Count(receiver.Lines(), "hidden"), 0);
}

// The registration table's lock word stands at a living process that never lets go. Three
// receivers are listening: the notification costs one lock bound in all, not one per receiver,
// and so do the start and the end of the hand-off layer.
TEST(PrinterProcessorPeerFault, TableLockStuckAtALivingProcessCostsOneBoundPerOperation) {
    const Watchdog watchdog(std::chrono::seconds(120), "stuck table lock");
    constexpr int cBoundMs = 1000;
    Sandbox sandbox;
    const std::string job = sandbox.WriteJob("job.pdf", "x");
    StandIn receivers[3];
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(receivers[i].Start(sandbox.Out() + "/r" + std::to_string(i) + ".txt"));
    // The table's name is made of the identifiers the core layer fills: the holder needs them.
    const CoreLayerScope names;
    ForkedChild holder([](ForkedChild& self) {
        GPPIPCMessageQueueMgr table(false, 0);
        if (!self.AwaitGo(30000))
            return 1;
        int* word = table.GetTable().GetMutex().GetLockWord();
        int expected = 0;
        const int me = static_cast<int>(getpid());
        while (!__atomic_compare_exchange_n(word, &expected, me, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
            expected = 0;
        self.Signal();
        self.AwaitGo(60000);
        __atomic_store_n(word, 0, __ATOMIC_RELEASE);
        return 0;
    });
    {
        const LockTimeout bound(cBoundMs);
        LayerScope layer;
        ASSERT_TRUE(layer.Started());
        holder.Go();
        ASSERT_TRUE(holder.AwaitSignal());
        auto start = Clock::now();
        EXPECT_FALSE(Notify(Notice("stuck", job)));
        const long long notify = MillisecondsSince(start);
        EXPECT_GE(notify, cBoundMs - 50);
        EXPECT_LT(notify, 2 * cBoundMs) << "one bound for all three receivers";
        start = Clock::now();
        GPPPrinterProcessorLayer::Finalize();
        EXPECT_LT(MillisecondsSince(start), 2 * cBoundMs) << "the manager's end";
        start = Clock::now();
        EXPECT_TRUE(GPPPrinterProcessorLayer::Initialize());
        EXPECT_LT(MillisecondsSince(start), 2 * cBoundMs) << "the manager's start";
    }
    holder.Go();
    EXPECT_EQ(holder.Wait(), 0);
    LayerScope layer;
    EXPECT_TRUE(Notify(Notice("free again", job)));
    for (StandIn& receiver : receivers) {
        EXPECT_EQ(Count(receiver.AwaitLines(1), "free again"), 1);
        EXPECT_EQ(Count(receiver.Lines(), "stuck"), 0);
    }
    EXPECT_TRUE(GPPJobNotifier::TrySendTerminateNotification(false));
    for (StandIn& receiver : receivers)
        EXPECT_EQ(receiver.Program().Wait(10000), 0);
    // The end that could not have the table's lock left this process's entry in the table's PID
    // list rather than change it unlocked, and its count on the table's mutex with it; both go
    // when a later user finds this process gone.
    shm_unlink(("/" + ShmTestEnvironment::Prefix() + "KvoShDGIPC_PP").c_str());
    shm_unlink(("/" + ShmTestEnvironment::Prefix() + "KvoShLGIPC_PP").c_str());
}

// A peer holds the receiver's queue lock most of the time, so every look of the sender's wait is
// slow. The wait ends at its bound on the clock, not after a number of looks.
TEST(PrinterProcessorPeerFault, WaitForTheReceiverEndsAtItsDeadlineWhenLooksAreSlow) {
    const Watchdog watchdog(std::chrono::seconds(60), "slow looks");
    Sandbox sandbox;
    const std::string job = sandbox.WriteJob("job.pdf", "x");
    LayerScope layer;
    StandIn receiver;
    ASSERT_TRUE(receiver.Start(sandbox.Out() + "/slow.txt", {"--no-read"}));
    ForkedChild hog;
    StartLockHog(hog, receiver, HogEnd::cWhenTakenBack);
    ASSERT_TRUE(hog.AwaitSignal());
    const auto start = Clock::now();
    EXPECT_FALSE(Notify(Notice("slow", job)));
    const long long waited = MillisecondsSince(start);
    hog.Go();
    EXPECT_EQ(hog.Wait(), 0);
    EXPECT_GE(waited, cFullWaitMs);
    // After the wait the take-back meets the bursts too and may spend its lock bound; a wait that
    // counts its looks spends their sleeps again on slow looks and runs seconds past all that.
    EXPECT_LT(waited, cFullWaitMs + PUNIXIPMutexImp::GetLockTimeout() + cSlackMs)
        << "a wait that counts looks runs seconds past its bound";
    receiver.Program().Signal(SIGTERM);
    EXPECT_EQ(receiver.Program().Wait(5000), 0);
}

// The same peer under a short lock bound, which the looks of the wait would spend many times
// over, and holding the lock where the wait ends: the send still takes its record back after the
// false (it never arrives later) and lets go of the queue, so the queue goes with its receiver's
// clean end.
TEST(PrinterProcessorPeerFault, SlowLooksLeaveTheSendItsBoundToTakeItsRecordBackAndLetGo) {
    const Watchdog watchdog(std::chrono::seconds(60), "slow looks, short bound");
    Sandbox sandbox;
    const std::string job = sandbox.WriteJob("job.pdf", "x");
    LayerScope layer;
    StandIn receiver;
    ASSERT_TRUE(receiver.Start(sandbox.Out() + "/short.txt", {"--no-read"}));
    ForkedChild hog;
    StartLockHog(hog, receiver, HogEnd::cAtTheDeadline);
    ASSERT_TRUE(hog.AwaitSignal());
    {
        // Set after the fork: the peer keeps the whole bound for its own bursts.
        const LockTimeout bound(1000);
        EXPECT_FALSE(Notify(Notice("short bound", job)));
    }
    hog.Go();
    EXPECT_EQ(hog.Wait(), 0);
    {
        GPPIPCMessageQueue queue(CurrentSession(), receiver.Pid(), receiver.Registration());
        EXPECT_TRUE(queue.IsEmpty()) << "the record was taken back";
        EXPECT_EQ(queue.GetMemory().GetSegment().GetPIDCount(), 2) << "the receiver and this look, not the send";
    }
    receiver.Program().Signal(SIGTERM);
    EXPECT_EQ(receiver.Program().Wait(5000), 0);
    EXPECT_TRUE(QueueObjects(receiver.Pid(), receiver.Registration()).empty());
}

// A receiver killed outright cannot detach: the next sweep of the table (a new receiver's
// registration) drops its entry and unlinks its queue and the queue's mutex with it.
TEST(PrinterProcessorPeerFault, KilledReceiversQueueAndMutexGoWithItsTableEntry) {
    const Watchdog watchdog(std::chrono::seconds(60), "killed receiver's queue");
    Sandbox sandbox;
    const std::string job = sandbox.WriteJob("job.pdf", "x");
    StandIn killed;
    {
        LayerScope layer;
        ASSERT_TRUE(killed.Start(sandbox.Out() + "/killed.txt"));
        ASSERT_TRUE(Notify(Notice("before", job)));
        ASSERT_EQ(QueueObjects(killed.Pid(), killed.Registration()).size(), 2u);
        killed.Program().Signal(SIGKILL);
        ASSERT_EQ(killed.Program().Wait(5000), 100 + SIGKILL);

        StandIn next;
        ASSERT_TRUE(next.Start(sandbox.Out() + "/next.txt"));
        EXPECT_TRUE(QueueObjects(killed.Pid(), killed.Registration()).empty());
        {
            GPPIPCMessageQueueMgr table(false, 0);
            EXPECT_FALSE(table.IsRegistered(killed.Pid()));
        }
        EXPECT_TRUE(Notify(Notice("next", job)));
        EXPECT_EQ(Count(next.AwaitLines(1), "next"), 1);
        EXPECT_EQ(next.Terminate(), 0);
    }
    // Only the shared table's mutex may outlive the killed receiver's hold on it.
    EXPECT_TRUE(RemoveLeftoversOfKilled(killed.Pid(), 0).empty());
}
