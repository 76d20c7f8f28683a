/*
 * Exercises GPPIPCMessageQueue, a message queue held in shared memory that belongs to one receiver
 * process. Tests drive it through its public calls and through RawQueue, a second attachment that
 * reads and overwrites the segment's words directly. The fixture creates a fresh queue for this
 * process under cRegistration. RawQueue and the forked children rebuild the same memory ID, so all
 * of them see the same words. The raw checks pin the layout the tests rely on: a version word at
 * 0, an end word at 4 that is 8 when empty, and records from offset 8, each a 20-byte header
 * followed by its data. Later tests damage that layout and kill or stop processes that hold the
 * lock, then check that a drain still delivers what lay before the damage and leaves the queue
 * empty.
 */
#include "printerprocessor/queues/GPPIPCMessageQueue.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/base/GException.h"
#include "printerprocessor/sharedmemory/GSharedMemoryLocker.h"
#include "support/ExceptionID.h"
#include "support/ForkedChild.h"
#include "support/SharedMemoryWords.h"
#include "support/ShmTestEnvironment.h"
#include "support/UnprivilegedChild.h"
#include "support/Watchdog.h"

namespace {

using Memory = GSharedMemoryBase<PUNIXSharedMemory>;
using Messages = GTable<GSmartPtr<GPPIPCMessage> >;
using Clock = std::chrono::steady_clock;

// Registration number used for every queue here; RawQueue and the children combine it with the
// receiver's process ID to reach the same segment.
constexpr int cRegistration = 77;

// Returns n bytes of fill; for n of zero the memset is skipped and the buffer is empty.
GBuffer Bytes(int n, unsigned char fill = 'x') {
    GBuffer data;
    data.SetLength(n);
    if (n > 0)
        std::memset(data.GetWritePtr(), fill, static_cast<size_t>(n));
    return data;
}

// A second attachment to a queue's segment, to read and damage its raw words.
class RawQueue {
public:
    // Attaches by the ID the queue itself uses, so Get and Set touch the words the queue reads;
    // the default receiver is this process, and a forked child passes the parent's ID instead.
    explicit RawQueue(int receiver = getpid())
        : mMemory(GBuffer(), GPPIPCMessageQueue::ConvertToMemoryID(receiver, cRegistration)) {}
    int Get(int offset) { return Word(mMemory, offset); }
    void Set(int offset, int value) { SetWord(mMemory, offset, value); }
    // Writes n raw bytes at offset without taking the lock; a caller that needs the lock holds a
    // GSharedMemoryLocker on GetMemory around it.
    void SetBytes(int offset, const unsigned char* bytes, int n) {
        mMemory.SetCursor(offset);
        mMemory.Write(bytes, n);
    }
    Memory& GetMemory() { return mMemory; }

private:
    Memory mMemory;
};

class GPPIPCMessageQueueTest : public ::testing::Test {
protected:
    // The four-argument constructor reports whether it made the segment; asserting true makes each
    // test start from a new, empty queue rather than one left by an earlier test.
    void SetUp() override {
        bool created = false;
        mQueue = std::make_unique<GPPIPCMessageQueue>(-1, getpid(), cRegistration, created);
        ASSERT_TRUE(created);
    }
    // Reads and removes every pending message and returns their data as strings, in the order
    // ReadPendingMessages gives them, so a whole drain can be compared with one vector.
    std::vector<std::string> Drain() {
        Messages messages;
        mQueue->ReadPendingMessages(messages);
        std::vector<std::string> texts;
        for (int i = 0; i < messages.GetCount(); ++i) {
            const GBuffer& data = messages[i]->GetData();
            texts.emplace_back(reinterpret_cast<const char*>(data.GetPtr()), static_cast<size_t>(data.GetLength()));
        }
        return texts;
    }
    std::unique_ptr<GPPIPCMessageQueue> mQueue;
};

// The memory ID is P, the receiver ID, MQ and the registration; a receiver ID of -1 throws the
// exception with ID 40162 instead.
TEST(GPPIPCMessageQueueNames, QueueIdentifier) {
    const GShMemID id = GPPIPCMessageQueue::ConvertToMemoryID(512, 77);
    EXPECT_EQ(GBuffer("P512MQ77"), id.GetBuffer());
    EXPECT_EQ(40162, ThrownID([] { GPPIPCMessageQueue::ConvertToMemoryID(-1, 2); }));
}

TEST_F(GPPIPCMessageQueueTest, NewQueueIsEmptyVersionOne) {
    RawQueue raw;
    // Word 0 is the version, word 4 the end of the used area; 8 means no record follows the two
    // header words.
    EXPECT_EQ(1, raw.Get(0));
    EXPECT_EQ(8, raw.Get(4));
    EXPECT_TRUE(Drain().empty());
    // Opened without the created flag, it attaches to the existing segment, and a message added
    // through it is drained by mQueue.
    GPPIPCMessageQueue opened(-1, getpid(), cRegistration);
    EXPECT_TRUE(opened.TryToAddRawMessage(145, GBuffer("via another attachment")));
    EXPECT_EQ(std::vector<std::string>{"via another attachment"}, Drain());
}

TEST_F(GPPIPCMessageQueueTest, SizesAtTheLimit) {
    struct Case {
        int n;
        bool fits;
    } const cases[] = {{0, true}, {1, true}, {32740, true}, {32741, false}, {40000, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.fits, GPPIPCMessageQueue::RawDataFitsEmptyQueue(Bytes(c.n))) << c.n;
        EXPECT_EQ(c.fits, mQueue->TryToAddRawMessage(145, Bytes(c.n))) << c.n;
        RawQueue raw;
        // A refused add leaves the end word at 8; an accepted one moves it past header and data,
        // e.g. 8 + 20 + 1 = 29 for one byte.
        EXPECT_EQ(c.fits ? 8 + 20 + c.n : 8, raw.Get(4)) << c.n;
        const auto drained = Drain();
        ASSERT_EQ(c.fits ? 1u : 0u, drained.size());
        if (c.fits) {
            EXPECT_EQ(static_cast<size_t>(c.n), drained[0].size());
        }
    }
    // A full queue refuses the next message, which waits for the drain.
    EXPECT_TRUE(mQueue->TryToAddRawMessage(145, Bytes(32740)));
    EXPECT_FALSE(mQueue->TryToAddRawMessage(145, Bytes(0)));
    EXPECT_EQ(1u, Drain().size());
    EXPECT_TRUE(mQueue->TryToAddRawMessage(145, Bytes(0)));
}

TEST_F(GPPIPCMessageQueueTest, EmptyDataRecord) {
    ASSERT_TRUE(mQueue->TryToAddRawMessage(4242, 146, GBuffer()));
    RawQueue raw;
    // Record layout: version 1 at 8, a size word of 12 plus the data length at 12, then the
    // sender, the message ID and the data length; data would start at 28.
    EXPECT_EQ(28, raw.Get(4));
    EXPECT_EQ(1, raw.Get(8));
    EXPECT_EQ(12, raw.Get(12));
    EXPECT_EQ(4242, raw.Get(16));
    EXPECT_EQ(146, raw.Get(20));
    EXPECT_EQ(0, raw.Get(24));
    Messages messages;
    mQueue->ReadPendingMessages(messages);
    ASSERT_EQ(1, messages.GetCount());
    EXPECT_EQ(4242, messages[0]->GetSenderProcessID());
    EXPECT_EQ(146, messages[0]->GetMessageID());
    EXPECT_TRUE(messages[0]->GetData().IsEmpty());
}

TEST_F(GPPIPCMessageQueueTest, OnceAndContains) {
    EXPECT_TRUE(mQueue->TryToAddRawMessageOnce(145, GBuffer("job")));
    // The Once variants add only when no record with the same message ID and data is queued; this
    // call, from sender 999, finds the first and still returns true, so only one job with ID 145
    // is queued.
    EXPECT_TRUE(mQueue->TryToAddRawMessageOnce(999, 145, GBuffer("job")));
    EXPECT_TRUE(mQueue->ContainsRawMessage(145, GBuffer("job")));
    // A match needs both the message ID and the whole data: ID 146, or data one byte shorter,
    // finds nothing.
    EXPECT_FALSE(mQueue->ContainsRawMessage(146, GBuffer("job")));
    EXPECT_FALSE(mQueue->ContainsRawMessage(145, GBuffer("jo")));
    EXPECT_TRUE(mQueue->TryToAddRawMessageOnce(146, GBuffer("job")));
    EXPECT_EQ((std::vector<std::string>{"job", "job"}), Drain());
}

TEST_F(GPPIPCMessageQueueTest, RecordsOfOtherVersionsAreSkippedAndDrainedToo) {
    ASSERT_TRUE(mQueue->TryToAddRawMessage(145, GBuffer("a")));
    ASSERT_TRUE(mQueue->TryToAddRawMessage(145, GBuffer("b")));
    RawQueue raw;
    // Sets the first record's version word (at 8) to 2: the drain skips that record, still
    // delivers b and empties the queue.
    raw.Set(8, 2);
    EXPECT_EQ(std::vector<std::string>{"b"}, Drain());
    EXPECT_EQ(8, raw.Get(4));
    ASSERT_TRUE(mQueue->TryToAddRawMessage(145, GBuffer("c")));
    // The only record now carries version 7, so nothing is delivered, yet the end word is reset to
    // 8 all the same.
    raw.Set(8, 7);
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(8, raw.Get(4));
}

TEST_F(GPPIPCMessageQueueTest, VersionTwoIsNeitherOpenedNorWritten) {
    RawQueue raw;
    // A header version of 2 makes both constructors throw 40154, and neither rewrites the version
    // or the end word.
    raw.Set(0, 2);
    EXPECT_EQ(40154, ThrownID([] { GPPIPCMessageQueue queue(-1, getpid(), cRegistration); }));
    bool created = false;
    EXPECT_EQ(40154, ThrownID([&] { GPPIPCMessageQueue queue(-1, getpid(), cRegistration, created); }));
    EXPECT_EQ(2, raw.Get(0));
    EXPECT_EQ(8, raw.Get(4));
}

// One damaged record (or end word) must not hang the walk, deliver old messages again or make
// every later drain fail: what came before it is delivered and the queue starts empty again.
TEST_F(GPPIPCMessageQueueTest, DamagedRecordsStopTheWalkAndEmptyTheQueue) {
    Watchdog watchdog(std::chrono::seconds(30), "damaged queue walk");
    struct Case {
        const char* what;
        int offset;  // relative to the second record, or absolute when below 0 (then -offset - 1)
        int value;
    } const cases[] = {
        {"size -8", 4, -8},          {"size -20", 4, -20},      {"size 0", 4, 0},
        {"size 11", 4, 11},          {"size past the end", 4, 5000},
        {"data length too big", 16, 100},  {"data length negative", 16, -1},
        {"end word negative", -5, -1}, {"end word past the queue", -5, 40000},
        {"end word inside a header", -5, 8 + 21 + 8},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(mQueue->TryToAddRawMessage(145, GBuffer("first")));
        // The first record holds 5 data bytes, so the second starts at 8 + 20 + 5 = 33; its size
        // word lies at 37 and its data length at 49.
        const int second = 8 + 20 + 5;
        ASSERT_TRUE(mQueue->TryToAddRawMessage(145, GBuffer("second")));
        ASSERT_TRUE(mQueue->TryToAddRawMessage(145, GBuffer("third")));
        RawQueue raw;
        // A negative offset counts down from -1, so -5 selects absolute offset 4, the end word.
        raw.Set(c.offset >= 0 ? second + c.offset : -c.offset - 1, c.value);
        const auto drained = Drain();
        // Damage inside the second record stops the walk after the first is delivered. Of the
        // end-word cases only 37 does the same: the first record ends at 33, but the second
        // record's header from 33 crosses 37. A negative or oversized end word delivers nothing.
        const bool endDamaged = c.offset < 0 && c.value != 8 + 21 + 8;
        EXPECT_EQ(endDamaged ? 0u : 1u, drained.size()) << c.what;
        if (!endDamaged && !drained.empty()) {
            EXPECT_EQ("first", drained[0]) << c.what;
        }
        // Whatever the damage, the drain leaves the end word at 8, and a later add and drain work
        // as on a new queue.
        EXPECT_EQ(8, raw.Get(4)) << c.what;
        ASSERT_TRUE(mQueue->TryToAddRawMessage(145, GBuffer("after"))) << c.what;
        EXPECT_EQ(std::vector<std::string>{"after"}, Drain()) << c.what;
    }
}

TEST_F(GPPIPCMessageQueueTest, RandomBytesOverHeaderAndRecordsNeverHang) {
    Watchdog watchdog(std::chrono::seconds(60), "random queue damage");
    std::mt19937 random(1234);
    RawQueue raw;
    for (int round = 0; round < 300; ++round) {
        for (int i = 0; i < 5; ++i)
            mQueue->TryToAddRawMessage(145, Bytes(static_cast<int>(random() % 64), 'r'));
        const int words = 1 + static_cast<int>(random() % 6);
        for (int w = 0; w < words; ++w) {
            // Offsets cover the first 240 bytes in steps of 4, i.e. the header and the first
            // records; offset 0 is redirected to 4 so the version word is never overwritten.
            const int offset = 4 * static_cast<int>(random() % 60);
            // Values range from -35000 to 34999, and half the time 1 << 30 is added, reaching far
            // past any offset in the queue.
            raw.Set(offset == 0 ? 4 : offset, static_cast<int>(random()) % 70000 - 35000 + (random() % 2 ? 0 : 1 << 30));
        }
        // The lookup and the once-add walk the damaged records as well and must return; the
        // watchdog ends the run if any walk hangs.
        mQueue->ContainsRawMessage(145, GBuffer("x"));
        mQueue->TryToAddRawMessageOnce(146, GBuffer("y"));
        Drain();
        EXPECT_EQ(8, raw.Get(4));
        ASSERT_TRUE(mQueue->TryToAddRawMessage(145, GBuffer("ok")));
        ASSERT_EQ(std::vector<std::string>{"ok"}, Drain()) << round;
    }
}

// A sender killed after writing its record but before the end word: the record never appears.
TEST_F(GPPIPCMessageQueueTest, SenderKilledBeforeTheEndWordLeavesNoPartialRecord) {
    Watchdog watchdog(std::chrono::seconds(30), "killed sender");
    ASSERT_TRUE(mQueue->TryToAddRawMessage(145, GBuffer("whole")));
    const int receiver = getpid();
    ForkedChild child([receiver](ForkedChild&) {
        RawQueue raw(receiver);
        GSharedMemoryLocker<Memory> lock(raw.GetMemory());
        const int end = raw.Get(4);
        // Record header as the queue lays it out: version 1, size 12 + 4 for four data bytes,
        // sender, message ID 145 and data length 4. It is written at the current end while the end
        // word is left unchanged.
        const int record[5] = {1, 12 + 4, getpid(), 145, 4};
        raw.SetBytes(end, reinterpret_cast<const unsigned char*>(record), sizeof record);
        raw.SetBytes(end + 20, reinterpret_cast<const unsigned char*>("half"), 4);
        // Killed while still holding the lock, so the receiver must get past a lock whose holder
        // is dead.
        kill(getpid(), SIGKILL);
        return 0;
    });
    ASSERT_EQ(-2, child.Wait());
    const auto start = Clock::now();
    // Only the record inside the end word is delivered, and the drain must not stall on the dead
    // holder's lock for more than 1500 ms.
    EXPECT_EQ(std::vector<std::string>{"whole"}, Drain());
    EXPECT_LE(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(), 1500);
    ASSERT_TRUE(mQueue->TryToAddRawMessage(145, GBuffer("next")));
    EXPECT_EQ(std::vector<std::string>{"next"}, Drain());
    // Removes by name the object built from the test prefix and this queue's memory ID.
    shm_unlink(("/" + ShmTestEnvironment::Prefix() + "KvoShLP" + std::to_string(getpid()) + "MQ77").c_str());
}

TEST_F(GPPIPCMessageQueueTest, LockHeldByAStoppedProcessMakesSendReportFalse) {
    Watchdog watchdog(std::chrono::seconds(30), "stopped lock holder");
    const int old = PUNIXIPMutexImp::GetLockTimeout();
    // A 300 ms lock bound keeps the refused send short.
    PUNIXIPMutexImp::SetLockTimeout(300);
    const int receiver = getpid();
    ForkedChild child([receiver](ForkedChild& self) {
        RawQueue raw(receiver);
        GSharedMemoryLocker<Memory> lock(raw.GetMemory());
        // Signals only once the lock is taken, then stops itself, so the parent runs while a
        // living but stopped process holds the lock.
        self.Signal();
        raise(SIGSTOP);
        return 0;
    });
    ASSERT_TRUE(child.AwaitSignal());
    // An empty queue is seen without the lock: a poll never waits out a stuck holder.
    PUNIXIPMutexImp::SetLockTimeout(600000);
    // With a ten-minute bound, a drain that took the lock would outlast the 30-second watchdog, so
    // returning at all shows the empty queue was read without it.
    EXPECT_TRUE(Drain().empty());
    PUNIXIPMutexImp::SetLockTimeout(300);
    // With the lock held elsewhere, the add gives up after the 300 ms bound and reports false
    // rather than throwing.
    EXPECT_FALSE(mQueue->TryToAddRawMessage(145, GBuffer("blocked")));
    EXPECT_TRUE(Drain().empty());
    // Killing the holder frees the lock; with the old bound restored, sends and drains work again.
    child.Kill();
    child.Wait();
    PUNIXIPMutexImp::SetLockTimeout(old);
    EXPECT_TRUE(mQueue->TryToAddRawMessage(145, GBuffer("free")));
    EXPECT_EQ(std::vector<std::string>{"free"}, Drain());
    shm_unlink(("/" + ShmTestEnvironment::Prefix() + "KvoShLP" + std::to_string(getpid()) + "MQ77").c_str());
}

// Notices are private to their user: another user can neither read the segment nor join the
// queue, and is told so by an exception rather than a crash or a silent success.
TEST_F(GPPIPCMessageQueueTest, OtherUsersCanNeitherReadNorJoinAQueue) {
    if (!UnprivilegedChild::IsRoot())
        GTEST_SKIP() << "needs root to run a check as another user";
    ASSERT_TRUE(mQueue->TryToAddRawMessage(145, GBuffer("private")));
    const int receiver = getpid();
    const std::string segment = "/" + ShmTestEnvironment::Prefix() + "KvoShDP" + std::to_string(receiver) + "MQ77";
    // Runs as another user and returns which check failed: 1 if the segment opened or failed with
    // anything but EACCES, 2 if attaching succeeded, 3 if attaching with the created flag
    // succeeded.
    const int result = UnprivilegedChild::Run([&] {
        if (shm_open(segment.c_str(), O_RDONLY, 0) >= 0 || errno != EACCES)
            return 1;
        try {
            GPPIPCMessageQueue queue(-1, receiver, cRegistration);
            return 2;
        } catch (const GException&) {
        }
        try {
            bool created = false;
            GPPIPCMessageQueue queue(-1, receiver, cRegistration, created);
            return 3;
        } catch (const GException&) {
        }
        return 0;
    });
    EXPECT_EQ(0, result);
    // The refused attempts leave the receiver's message in place.
    EXPECT_EQ(std::vector<std::string>{"private"}, Drain());
}

// A sender waiting for its record is woken by the drain that takes it, however long it meant to
// wait (the watchdog ends a wait that nothing woke).
TEST_F(GPPIPCMessageQueueTest, TheDrainWakesTheSenderWaitingForItsRecord) {
    Watchdog watchdog(std::chrono::seconds(30), "sender woken by the drain");
    const int receiver = getpid();
    ForkedChild child([receiver](ForkedChild& self) {
        GPPIPCMessageQueue queue(-1, receiver, cRegistration);
        const GBuffer data("wake me");
        // Place adds the record and returns where it lies; the signal comes after it, so the drain
        // cannot run before the record is there.
        const GPPIPCMessageQueue::Placement placed = queue.Place(getpid(), 145, data, false);
        self.Signal();
        // Waits at most 600000 ms, far past the watchdog, so only a wake from the drain ends it in
        // time; Look then reports the record as taken.
        queue.WaitWhileQueued(placed, 600000);
        return queue.Look(placed, 145, data) == GPPIPCMessageQueue::cTaken ? 0 : 1;
    });
    ASSERT_TRUE(child.AwaitSignal());
    EXPECT_EQ(std::vector<std::string>{"wake me"}, Drain());
    EXPECT_EQ(0, child.Wait());
    // The sleeper it counted itself as is gone with it: later drains skip the wake.
    EXPECT_EQ(0, *mQueue->GetMemory().GetMutex().GetSleeperWord());
}

// Not only a drain: every change that shrinks the used area wakes the senders waiting on it, so
// they look again at once. The sender means to wait ten minutes each time and waits until the
// end falls below the one it was let go at; its process's bound only ends a wait nothing woke.
TEST_F(GPPIPCMessageQueueTest, EveryShrinkOfTheUsedAreaWakesTheWaitingSender) {
    Watchdog watchdog(std::chrono::seconds(120), "senders woken by a shrinking queue");
    const GBuffer mine("wake me");
    const GBuffer behind("behind");
    // "first" lies at 8 (size word at 12), the sender's record right after it.
    constexpr int cFirstSizeWord = 8 + 4;
    GPPIPCMessageQueue::Placement parents;
    struct Case {
        const char* what;
        // Done before the sender is let go, then once it sleeps.
        std::function<void()> prepare;
        std::function<void()> shrink;
        std::vector<std::string> left;
    } const cases[] = {
        {"Repair cuts damage in front of the record", [] {},
         [&] {
             // A size word of -8 damages first, which lies in front of the sender's record; Repair
             // cuts the damage and everything after it, so nothing is left.
             RawQueue().Set(cFirstSizeWord, -8);
             EXPECT_TRUE(mQueue->Repair());
         },
         {}},
        {"another sender's append cuts damage in front of it", [] {},
         [&] {
             // The same damage, cut off by an append instead: afterwards the queue holds only a.
             RawQueue().Set(cFirstSizeWord, -8);
             EXPECT_TRUE(mQueue->TryToAddRawMessage(145, GBuffer("a")));
         },
         {"a"}},
        {"another sender takes back its record behind it",
         [&] { parents = mQueue->Place(getpid(), 146, behind, false); },
         [&] { EXPECT_FALSE(mQueue->Withdraw(parents, 146, behind)); },
         {"first", "wake me"}},
    };
    // Count of processes sleeping on the queue's mutex; the parent polls it to learn that the
    // sender has gone to sleep.
    int const* sleepers = mQueue->GetMemory().GetMutex().GetSleeperWord();
    for (const Case& c : cases) {
        ASSERT_TRUE(mQueue->TryToAddRawMessage(145, GBuffer("first"))) << c.what;
        const int receiver = getpid();
        ForkedChild child([&](ForkedChild& self) {
            GPPIPCMessageQueue queue(-1, receiver, cRegistration);
            const GPPIPCMessageQueue::Placement placed = queue.Place(getpid(), 145, mine, false);
            self.Signal();
            if (!self.AwaitGo())
                return 1;
            // The end word, read as senders read it: without the lock.
            int const* end = reinterpret_cast<int const*>(queue.GetMemory().GetSegment().GetData() + 4);
            // The end seen when let go. Each wait is meant to last ten minutes, so the loop ends
            // in time only if a shrink below this end wakes the sender.
            const int start = __atomic_load_n(end, __ATOMIC_SEQ_CST);
            while (__atomic_load_n(end, __ATOMIC_SEQ_CST) >= start)
                queue.WaitWhileQueued(placed, 600000);
            return 0;
        });
        ASSERT_TRUE(child.AwaitSignal()) << c.what;
        c.prepare();
        child.Go();
        // Shrunk once the sender sleeps, so that only a wake can end its wait.
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        // Polls for up to 30 s until the sender counts itself a sleeper; shrinking before then
        // would let it see the lower end without needing a wake.
        while (__atomic_load_n(sleepers, __ATOMIC_SEQ_CST) == 0 && Clock::now() < deadline)
            usleep(500);
        c.shrink();
        ASSERT_EQ(0, child.Wait()) << c.what << ": the sender slept on";
        EXPECT_EQ(c.left, Drain()) << c.what;
        // After each case the sleeper count is back to 0.
        EXPECT_EQ(0, __atomic_load_n(sleepers, __ATOMIC_SEQ_CST)) << c.what;
    }
}

// Another process sends; the receiver drains everything in order, between and after the sends.
TEST_F(GPPIPCMessageQueueTest, MessagesFromAnotherProcessArriveInOrder) {
    Watchdog watchdog(std::chrono::seconds(60), "cross-process messages");
    const int receiver = getpid();
    ForkedChild child([receiver](ForkedChild&) {
        bool created = false;
        // Another constructor call with the same receiver and registration opens the parent's
        // queue.
        GPPIPCMessageQueue queue(-1, receiver, cRegistration, created);
        for (int i = 0; i < 2000; ++i) {
            const std::string text = std::to_string(i);
            const auto deadline = Clock::now() + std::chrono::seconds(10);
            // A full queue refuses the add; the child retries until the receiver drains, and
            // returns 30 if one message waits more than 10 s.
            while (!queue.TryToAddRawMessage(145, GBuffer(text.c_str()))) {
                if (Clock::now() > deadline)
                    return 30;
            }
        }
        return 0;
    });
    std::vector<std::string> received;
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    // Drains repeatedly until all 2000 arrive or 30 s pass; each drain appends in order, so the
    // final check compares position by position.
    while (received.size() < 2000 && Clock::now() < deadline) {
        for (auto& text : Drain())
            received.push_back(text);
    }
    EXPECT_EQ(0, child.Wait());
    ASSERT_EQ(2000u, received.size());
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(std::to_string(i), received[i]);
}

}  // namespace
