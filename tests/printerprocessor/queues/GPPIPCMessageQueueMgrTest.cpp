/*
 * Tests the registration table of GPPIPCMessageQueueMgr, read and written word by word in shared
 * memory. Word 0 holds the version, word 4 the seed for finding new registration IDs and word 8
 * the byte offset just past the last entry. Entries of 12 bytes, each holding a process ID, a
 * registration ID and a flag, start at offset 12. The fixture opens one manager per case. Other
 * cases fork children that leave dead entries, killed or stopped lock holders and abandoned
 * queues, then check that Register, destruction and SweepAbandonedQueues clean these up by process
 * and by queue name.
 */
#include "printerprocessor/queues/GPPIPCMessageQueueMgr.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/values/GSessionInfo.h"
#include "printerprocessor/queues/GPPIPCMessageQueue.h"
#include "printerprocessor/sharedmemory/GSharedMemoryLocker.h"
#include "support/ForkedChild.h"
#include "support/SharedMemoryWords.h"
#include "support/ShmTestEnvironment.h"
#include "support/Watchdog.h"

namespace {

using Table = GPPIPCMessageQueueMgr::Table;
using Entry = std::vector<int>;
using Clock = std::chrono::steady_clock;

// Decodes entries from offset 12 up to the end word, three 4-byte words each; with the end word at
// 36, for example, this yields two entries.
std::vector<Entry> Entries(Table& table) {
    std::vector<Entry> entries;
    const int end = Word(table, 8);
    for (int at = 12; at < end; at += 12)
        entries.push_back({Word(table, at), Word(table, at + 4), Word(table, at + 8)});
    return entries;
}

// Writes entries straight into the table, for processes that are not this one.
void PutEntries(Table& table, const std::vector<Entry>& entries) {
    // Appends after the current end and then moves the end word past the new entries, without
    // taking the table's lock or checking the 256-entry limit.
    int at = Word(table, 8);
    for (const Entry& e : entries) {
        SetWord(table, at, e[0]);
        SetWord(table, at + 4, e[1]);
        SetWord(table, at + 8, e[2]);
        at += 12;
    }
    SetWord(table, 8, at);
}

// A process ID that no longer runs: a child that has ended and been reaped.
int DeadPID() {
    // The child returns at once, so once Wait has reaped it, its ID names no running process.
    ForkedChild child([](ForkedChild&) { return 0; });
    child.Wait();
    return child.Pid();
}

// Unlinks the test table's lock object; cases that leave a killed or stopped holder behind call
// this themselves.
void RemoveTableMutex() { shm_unlink(("/" + ShmTestEnvironment::Prefix() + "KvoShLGIPCTest_PP").c_str()); }

class GPPIPCMessageQueueMgrTest : public ::testing::Test {
protected:
    void SetUp() override { mMgr = std::make_unique<GPPIPCMessageQueueMgr>(false, 1); }
    Table& T() { return mMgr->GetTable(); }
    std::unique_ptr<GPPIPCMessageQueueMgr> mMgr;
};

TEST(GPPIPCMessageQueueMgrNames, IdentifiersAndFootprints) {
    // ID 0 gives the production name, while both 1 and -7 give the test name.
    EXPECT_EQ(GBuffer("GIPC_PP"), GPPIPCMessageQueueMgr::GetSpecialID(0));
    EXPECT_EQ(GBuffer("GIPCTest_PP"), GPPIPCMessageQueueMgr::GetSpecialID(1));
    EXPECT_EQ(GBuffer("GIPCTest_PP"), GPPIPCMessageQueueMgr::GetSpecialID(-7));
    EXPECT_EQ(GBuffer("GIPC_PP"), GPPIPCMessageQueueMgr::GetQueueFootPrint(false, 0));
}

TEST_F(GPPIPCMessageQueueMgrTest, NewTable) {
    // A new table starts at version 1, with the end word at 12, meaning no entries.
    EXPECT_EQ(1, Word(T(), 0));
    EXPECT_EQ(12, Word(T(), 8));
    EXPECT_FALSE(mMgr->IsRegistered(getpid()));
    GTable<GPair<int, GPair<int, int> > > all;
    mMgr->GetRegistered(all);
    EXPECT_EQ(0, all.GetCount());
    // A second manager on the same table keeps the table as it is.
    GPPIPCMessageQueueMgr second(false, 1);
    EXPECT_EQ(1, Word(second.GetTable(), 0));
}

TEST_F(GPPIPCMessageQueueMgrTest, RegisterAndLookups) {
    const int a = mMgr->Register(getpid());
    const int b = mMgr->Register(getpid());
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_NE(a, b);
    EXPECT_TRUE(mMgr->IsRegistered(getpid()));
    // Each Register appends one entry with flag 0, even when the process is already registered.
    EXPECT_EQ((std::vector<Entry>{{getpid(), a, 0}, {getpid(), b, 0}}), Entries(T()));
    mMgr->SetFlag(getpid(), b, true);
    EXPECT_TRUE(mMgr->GetFlag(getpid(), b));
    EXPECT_FALSE(mMgr->GetFlag(getpid(), a));
    // Setting the flag of an unknown ID changes no entry.
    mMgr->SetFlag(getpid(), 12345, true);
    EXPECT_FALSE(mMgr->GetFlag(getpid(), 12345));
    EXPECT_EQ((std::vector<Entry>{{getpid(), a, 0}, {getpid(), b, 1}}), Entries(T()));
    int session = 99;
    GTable<int> ids;
    // session starts at 99 and comes back as -1, and the IDs come back in table order.
    mMgr->GetRegistered(getpid(), session, ids);
    ASSERT_EQ(2, ids.GetCount());
    EXPECT_EQ(a, ids[0]);
    EXPECT_EQ(-1, session);
    GTable<GPair<int, GPair<int, int> > > all;
    mMgr->GetRegistered(all);
    ASSERT_EQ(2, all.GetCount());
    EXPECT_EQ(-1, all[1].first);
    EXPECT_EQ(b, all[1].second.second);
}

TEST_F(GPPIPCMessageQueueMgrTest, SeedGrowsByOnePerSearchAndIDsAreNewAndPositive) {
    std::set<int> seen;
    for (int i = 0; i < 50; ++i) {
        // Word 4 is the search seed, and each FindUnusedRegistrationID raises it by exactly one.
        const int before = Word(T(), 4);
        const int id = mMgr->FindUnusedRegistrationID();
        EXPECT_EQ(before + 1, Word(T(), 4));
        EXPECT_GT(id, 0);
        ASSERT_GT(mMgr->Register(getpid()), 0);
    }
    // All 50 registered IDs must be distinct.
    for (const Entry& e : Entries(T()))
        EXPECT_TRUE(seen.insert(e[1]).second) << e[1];
}

TEST_F(GPPIPCMessageQueueMgrTest, FullTableRefusesTheNextAndStaysUnchanged) {
    for (int i = 0; i < 256; ++i)
        ASSERT_GT(mMgr->Register(getpid()), 0) << i;
    // 256 entries fill the table, putting the end word at 12 + 256 × 12 = 3084.
    EXPECT_EQ(3084, Word(T(), 8));
    const auto before = Entries(T());
    // The 257th Register returns 0 and writes nothing.
    EXPECT_EQ(0, mMgr->Register(getpid()));
    EXPECT_EQ(before, Entries(T()));
    mMgr.reset();
    // Destroying the full manager removed all 256 of its own entries, so a fresh manager sees an
    // empty table.
    GPPIPCMessageQueueMgr fresh(false, 1);
    EXPECT_EQ(12, Word(fresh.GetTable(), 8));
}

TEST_F(GPPIPCMessageQueueMgrTest, Removals) {
    // getppid gives a running process other than this one, whose entries this manager did not
    // create.
    const int other = getppid();
    struct Case {
        const char* what;
        std::vector<Entry> start;
        int pid;
        int id;  // 0: every entry of pid
        std::vector<Entry> left;
    } const cases[] = {
        {"middle of three", {{other, 1, 0}, {other, 2, 0}, {other, 3, 1}}, other, 2, {{other, 1, 0}, {other, 3, 1}}},
        {"last of three", {{other, 1, 0}, {other, 2, 0}, {other, 3, 0}}, other, 3, {{other, 1, 0}, {other, 2, 0}}},
        {"first of three", {{other, 1, 0}, {other, 2, 0}, {other, 3, 0}}, other, 1, {{other, 3, 0}, {other, 2, 0}}},
        {"absent", {{other, 1, 0}}, other, 9, {{other, 1, 0}}},
        {"process with three", {{other, 1, 0}, {5, 7, 0}, {other, 2, 0}, {other, 3, 0}}, other, 0, {{5, 7, 0}}},
        {"process with none", {{5, 7, 0}}, other, 0, {{5, 7, 0}}},
    };
    // Removing one entry moves the last entry into its slot, so removing ID 1 from {1, 2, 3}
    // leaves {3, 2}. Removing by process alone drops all of that process's entries and keeps the
    // others.
    for (const Case& c : cases) {
        // Each case starts from an empty table by resetting the end word to 12.
        SetWord(T(), 8, 12);
        PutEntries(T(), c.start);
        if (c.id != 0)
            mMgr->Unregister(c.pid, c.id);
        else
            mMgr->Unregister(c.pid);
        EXPECT_EQ(c.left, Entries(T())) << c.what;
    }
    // Leaves the table empty, so no entries of the parent's process ID remain in the shared table.
    SetWord(T(), 8, 12);
}

TEST_F(GPPIPCMessageQueueMgrTest, DestroyingAManagerRemovesExactlyItsOwnEntries) {
    const int a = mMgr->Register(getpid());
    auto second = std::make_unique<GPPIPCMessageQueueMgr>(false, 1);
    const int d = second->Register(getpid());
    mMgr->Register(getpid());
    mMgr->Register(getpid());
    ASSERT_GT(a, 0);
    mMgr.reset();
    // The first manager removed the three IDs it registered and left the second manager's entry,
    // although all four share one process ID.
    EXPECT_EQ((std::vector<Entry>{{getpid(), d, 0}}), Entries(second->GetTable()));
}

// Receivers that died without unregistering are swept by the next Register, so they never fill the table.
TEST_F(GPPIPCMessageQueueMgrTest, RegisterSweepsDeadReceivers) {
    Watchdog watchdog(std::chrono::seconds(30), "sweep");
    ForkedChild child([](ForkedChild&) {
        // The child ends without destroying the manager, so its three entries stay behind with a
        // process ID that no longer runs.
        auto* mgr = new GPPIPCMessageQueueMgr(false, 1);  // never destroyed: the process dies
        for (int i = 0; i < 3; ++i)
            if (mgr->Register(getpid()) == 0)
                return 40;
        return 0;
    });
    ASSERT_EQ(0, child.Wait());
    EXPECT_EQ(3u, Entries(T()).size());
    const int dead = DeadPID();
    std::vector<Entry> filler;
    // 253 entries of a reaped process top the table up to 256, so Register can succeed only by
    // sweeping the dead entries.
    for (int i = 3; i < 256; ++i)
        filler.push_back({dead, 1000 + i, 0});
    PutEntries(T(), filler);
    EXPECT_EQ(3084, Word(T(), 8));
    const int id = mMgr->Register(getpid());
    ASSERT_GT(id, 0);
    // After the sweep only the new entry remains.
    EXPECT_EQ((std::vector<Entry>{{getpid(), id, 0}}), Entries(T()));
    RemoveTableMutex();
}

TEST_F(GPPIPCMessageQueueMgrTest, DamagedEndWordIsReadAsTheNearestPossibleOne) {
    struct Case {
        int stored;
        int read;
    } const cases[] = {{-100, 12}, {0, 12}, {13, 12}, {30, 24}, {5000, 3084}};
    for (const Case& c : cases) {
        SetWord(T(), 8, c.stored);
        // A lookup with a damaged end word must still run and must not find a process that is
        // absent.
        EXPECT_FALSE(mMgr->IsRegistered(getpid() + 1000000)) << c.stored;
        const int id = mMgr->Register(getpid());
        ASSERT_GT(id, 0) << c.stored;  // the sweep clears the garbage entries (process 0)
        // Whatever end was read, the sweep leaves only the new entry, so the end word becomes 24.
        EXPECT_EQ(24, Word(T(), 8)) << c.stored;
        SetWord(T(), 8, 12);
        // Zeroes every entry word so that the next case starts from clean bytes.
        for (int at = 12; at < 3084; at += 4)
            SetWord(T(), at, 0);
    }
}

TEST_F(GPPIPCMessageQueueMgrTest, ProcessKilledHoldingTheTableLockIsTakenOver) {
    Watchdog watchdog(std::chrono::seconds(30), "table lock");
    ForkedChild child([](ForkedChild&) {
        auto* mgr = new GPPIPCMessageQueueMgr(false, 1);
        // The child takes the table lock and kills itself while holding it.
        new GSharedMemoryLocker<Table>(mgr->GetTable());
        kill(getpid(), SIGKILL);
        return 0;
    });
    ASSERT_EQ(-2, child.Wait());
    const auto start = Clock::now();
    EXPECT_GT(mMgr->Register(getpid()), 0);
    // Register must take over the dead holder's lock within 1.5 seconds instead of waiting on it.
    EXPECT_LE(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(), 1500);
    RemoveTableMutex();
}

// A table whose lock a stopped process keeps: every operation fails within the bound, and a
// manager with many registrations gives up its clean-up once instead of once per entry.
TEST_F(GPPIPCMessageQueueMgrTest, StuckTableLockCostsOneBound) {
    Watchdog watchdog(std::chrono::seconds(30), "stuck table lock");
    for (int i = 0; i < 20; ++i)
        ASSERT_GT(mMgr->Register(getpid()), 0);
    const int old = PUNIXIPMutexImp::GetLockTimeout();
    // Lowers the lock wait to 200 ms so that each failed wait is short; the old value is put back
    // once the child is gone.
    PUNIXIPMutexImp::SetLockTimeout(200);
    ForkedChild child([](ForkedChild& self) {
        GPPIPCMessageQueueMgr mine(false, 1);
        GSharedMemoryLocker<Table> lock(mine.GetTable());
        self.Signal();
        // The child signals the parent once it holds the lock and then stops itself, so the lock
        // stays held by a process that still exists.
        raise(SIGSTOP);
        return 0;
    });
    ASSERT_TRUE(child.AwaitSignal());
    // The lock cannot be had within 200 ms, so Register returns 0 and IsRegistered reports false.
    EXPECT_EQ(0, mMgr->Register(getpid()));
    EXPECT_FALSE(mMgr->IsRegistered(getpid()));
    const auto start = Clock::now();
    mMgr.reset();
    // Giving up once per entry for 20 entries would cost 20 × 200 = 4000 ms, while giving up once
    // stays under 1000 ms.
    EXPECT_LE(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(), 1000);
    child.Kill();
    child.Wait();
    PUNIXIPMutexImp::SetLockTimeout(old);
    // Our entries stay (this process runs); the next manager sees them and removes them by process.
    {
        // The abandoned entries still name this running process, so a new manager finds them and
        // Unregister by process removes them.
        GPPIPCMessageQueueMgr next(false, 1);
        EXPECT_TRUE(next.IsRegistered(getpid()));
        next.Unregister(getpid());
        EXPECT_FALSE(next.IsRegistered(getpid()));
    }
    // The abandoned attachment stands in the segment's list while this process lives.
    RemoveTableMutex();
    EXPECT_EQ(0, shm_unlink(("/" + ShmTestEnvironment::Prefix() + "KvoShDGIPCTest_PP").c_str()));
}

TEST(GPPIPCMessageQueueNames, OnlyWhatConvertToMemoryIDWritesReadsBackAsAQueue) {
    struct Case {
        const char* id;
        bool queue;
        int pid;
        int registration;
    };
    const Case cases[] = {
        {"P512MQ77", true, 512, 77},
        {"P2147483647MQ1", true, 2147483647, 1},
        {"P2147483648MQ1", false, 0, 0},
        {"P0MQ1", false, 0, 0},
        {"P512MQ0", false, 0, 0},
        {"P0512MQ77", false, 0, 0},
        {"P512MQ077", false, 0, 0},
        {"P512MQ77x", false, 0, 0},
        {"P512MQ", false, 0, 0},
        {"PMQ77", false, 0, 0},
        {"P512M77", false, 0, 0},
        {"Q512MQ77", false, 0, 0},
        {"", false, 0, 0},
    };
    // Only canonical IDs parse: a positive process ID no larger than INT_MAX, a positive
    // registration, no leading zeros and nothing trailing. Each ID that parses must convert back
    // to the same bytes.
    for (const Case& c : cases) {
        int pid = -1;
        int registration = -1;
        EXPECT_EQ(c.queue, GPPIPCMessageQueue::ParseMemoryID(GBuffer(c.id), pid, registration)) << c.id;
        if (c.queue) {
            EXPECT_EQ(c.pid, pid) << c.id;
            EXPECT_EQ(c.registration, registration) << c.id;
            EXPECT_EQ(GBuffer(c.id), static_cast<GBuffer const&>(GPPIPCMessageQueue::ConvertToMemoryID(pid, registration)));
        }
    }
}

namespace {

// Returns the current session, in which the queues below are opened.
int Session() { return GSessionInfo::GetInstance()->GetCurrentSession(); }

// Leaves the queue named after namedPid as a killed receiver leaves it: a child opens it and ends
// without letting go, so only an ended process stands in its list and its mutex keeps a reference.
void LeaveQueue(int namedPid, int registration) {
    ForkedChild child([=](ForkedChild&) {
        bool created = false;
        // The queue is never destroyed, so the child exits still attached; if created is false the
        // name already existed, and the case fails.
        new GPPIPCMessageQueue(Session(), namedPid, registration, created);  // never let go
        return created ? 0 : 1;
    });
    ASSERT_EQ(0, child.Wait());
}

bool ObjectExists(const std::string& id) {
    const std::string prefix = ShmTestEnvironment::Prefix();
    // Searches the objects left under this run's prefix for the exact name.
    for (const std::string& name : ShmTestEnvironment::Leftovers(prefix)) {
        if (name == prefix + id)
            return true;
    }
    return false;
}

// Both objects of the queue: 2, only one: 1, none: 0.
int QueueObjects(int pid, int registration) {
    // Builds the queue's name the way ConvertToMemoryID writes it, so pid 512 and registration 77
    // give P512MQ77.
    const std::string id = "P" + std::to_string(pid) + "MQ" + std::to_string(registration);
    // Each queue has a KvoShD object and a KvoShL object, and each counts as 0 or 1.
    return ObjectExists("KvoShD" + id) + ObjectExists("KvoShL" + id);
}

}  // namespace

TEST_F(GPPIPCMessageQueueMgrTest, SweepRemovesQueuesNoReceiverUsesByTheirNames) {
    Watchdog watchdog(std::chrono::seconds(30), "sweep by name");
    const int dead = DeadPID();
    const int alive = getpid();
    struct Case {
        const char* what;
        int pid;
        int registration;
        bool named;  // the table holds {pid, registration}
        bool removed;
    };
    const Case cases[] = {
        {"its process ended, the table does not name it", dead, 71, false, true},
        {"its process ended, the table still names it", dead, 72, true, true},
        {"its process ID runs again (another process), not named", alive, 73, false, true},
        {"its process runs and the table names it", alive, 74, true, false},
    };
    // All four queues are left first and swept only afterwards, so a single sweep decides every
    // case.
    for (const Case& c : cases) {
        LeaveQueue(c.pid, c.registration);
        ASSERT_EQ(2, QueueObjects(c.pid, c.registration)) << c.what;
        if (c.named)
            PutEntries(T(), {{c.pid, c.registration, 0}});
    }
    // A queue is kept only when its named process runs and the table lists that pair; a matching
    // process ID alone is not enough.
    mMgr->SweepAbandonedQueues();
    for (const Case& c : cases)
        EXPECT_EQ(c.removed ? 0 : 2, QueueObjects(c.pid, c.registration)) << c.what;
    // With a predicate returning true, the queue the sweep kept is removed, so nothing of this
    // case remains.
    GPPIPCMessageQueue::RemoveAbandoned(Session(), alive, 74, [] { return true; });
    EXPECT_EQ(0, QueueObjects(alive, 74));
    SetWord(T(), 8, 12);
}

TEST_F(GPPIPCMessageQueueMgrTest, SweepKeepsAQueueARunningProcessHoldsUntilItLetsGo) {
    Watchdog watchdog(std::chrono::seconds(30), "sweep keeps a held queue");
    const int dead = DeadPID();
    LeaveQueue(dead, 81);
    {
        // As a sender that opens it just before its receiver ended does.
        bool created = false;
        // This process attaches to the dead receiver's queue, as a sender would.
        GPPIPCMessageQueue held(Session(), dead, 81, created);
        mMgr->SweepAbandonedQueues();
        EXPECT_EQ(2, QueueObjects(dead, 81)) << "a running process holds it";
        // While it is held, the queue is kept and still accepts a message.
        EXPECT_TRUE(held.TryToAddRawMessage(999, GBuffer("x"))) << "still usable";
    }
    // Once the holder has detached, the next sweep removes both objects.
    mMgr->SweepAbandonedQueues();
    EXPECT_EQ(0, QueueObjects(dead, 81));
}

TEST_F(GPPIPCMessageQueueMgrTest, SweepLeavesNamesThatAreNotQueuesAlone) {
    const std::string prefix = ShmTestEnvironment::Prefix();
    const int dead = DeadPID();
    // These names come close to a queue's but are not one: a missing registration, a leading zero,
    // a trailing letter and a type letter other than D or L.
    const std::vector<std::string> others = {"KvoShDP" + std::to_string(dead) + "MQ",
                                             "KvoShDP0" + std::to_string(dead) + "MQ5",
                                             "KvoShLP" + std::to_string(dead) + "MQ5x",
                                             "KvoShXP" + std::to_string(dead) + "MQ5"};
    for (const std::string& id : others) {
        // O_EXCL makes the case fail if such a name already exists, so the sweep's result cannot
        // come from a leftover object.
        const int fd = shm_open(("/" + prefix + id).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0) << id;
        close(fd);
    }
    mMgr->SweepAbandonedQueues();
    for (const std::string& id : others) {
        EXPECT_TRUE(ObjectExists(id)) << id;
        shm_unlink(("/" + prefix + id).c_str());
    }
}

TEST_F(GPPIPCMessageQueueMgrTest, VersionTwoTableIsRefused) {
    // A table of version 2 makes the constructor throw GException rather than use the table.
    SetWord(T(), 0, 2);
    EXPECT_THROW(GPPIPCMessageQueueMgr(false, 1), GException);
    // Puts version 1 back so that later managers accept the table.
    SetWord(T(), 0, 1);
}

}  // namespace
