/*
 * Tests GSharedMemoryBase over PUNIXSharedMemory. Each segment is backed by two named objects
 * under the test prefix, reads and writes are clipped to the data area, and the int and buffer
 * helpers refuse transfers that do not fit. The locker is recursive within a process and is
 * released on every exit. It keeps a counter exact across processes and gives up with an exception
 * when a stopped process holds the lock. The last tests kill attached users and check that the
 * next user to attach drops their entries, so nothing remains once the last living user ends.
 */
#include "printerprocessor/sharedmemory/GSharedMemoryBase.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "core/base/GException.h"
#include "mac/ipc/PUNIXSharedMemory.h"
#include "printerprocessor/sharedmemory/GBinaryShMemUtils.h"
#include "printerprocessor/sharedmemory/GBufferShMemUtils.h"
#include "printerprocessor/sharedmemory/GSharedMemoryLocker.h"
#include "support/ExceptionID.h"
#include "support/ForkedChild.h"
#include "support/ShmTestEnvironment.h"
#include "support/Watchdog.h"

namespace {

using Memory = GSharedMemoryBase<PUNIXSharedMemory>;
using Clock = std::chrono::steady_clock;

// Creates or opens the segment named id with size bytes of data; the created flag is not checked.
std::unique_ptr<Memory> Make(const char* id, int size) {
    bool created = false;
    return std::make_unique<Memory>(GBuffer(), GBuffer(id), size, created);
}

TEST(GSharedMemoryBaseTest, NamesCarryThePrefixesAndNothingIsLeft) {
    {
        auto memory = Make("Names", 16);
        const auto objects = ShmTestEnvironment::Leftovers(ShmTestEnvironment::Prefix());
        // Exactly two objects exist while the segment is attached, each named from the prefix and
        // the ID; both are gone once the last attachment ends.
        EXPECT_EQ(2u, objects.size());
        for (const auto& name : objects) {
            const std::string rest = name.substr(ShmTestEnvironment::Prefix().size());
            EXPECT_TRUE(rest == "KvoShDNames" || rest == "KvoShLNames") << rest;
        }
        EXPECT_TRUE(Memory::Exists(GBuffer(), GBuffer("Names")));
    }
    EXPECT_TRUE(ShmTestEnvironment::Leftovers(ShmTestEnvironment::Prefix()).empty());
    EXPECT_FALSE(Memory::Exists(GBuffer(), GBuffer("Names")));
}

TEST(GSharedMemoryBaseTest, ReadAndWriteAreClippedToTheDataArea) {
    auto memory = Make("Clip", 10);
    unsigned char bytes[16] = {};
    struct Case {
        int cursor;
        int count;
        int moved;
    } const cases[] = {{0, 10, 10}, {4, 10, 6}, {9, 1, 1}, {10, 1, 0}, {11, 1, 0}, {-1, 4, 0}, {0, 0, 0}, {0, -3, 0}};
    for (const Case& c : cases) {
        memory->SetCursor(c.cursor);
        EXPECT_EQ(c.moved, memory->Write(bytes, c.count)) << c.cursor << " " << c.count;
        EXPECT_EQ(c.cursor + c.moved, memory->GetCursor());
        memory->SetCursor(c.cursor);
        EXPECT_EQ(c.moved, memory->Read(bytes, c.count)) << c.cursor << " " << c.count;
        GBuffer buffer("old");
        memory->SetCursor(c.cursor);
        // Reading into a GBuffer replaces its old contents: its length becomes the number of bytes
        // moved, 0 when nothing was.
        EXPECT_EQ(c.moved, memory->Read(buffer, c.count));
        EXPECT_EQ(c.moved, buffer.GetLength());
    }
}

TEST(GSharedMemoryBaseTest, IntTransfersRefuseShortRoomAndKeepTheCursor) {
    auto memory = Make("Ints", 10);
    struct Case {
        int cursor;
        int readError;
        int writeError;
    } const cases[] = {{0, 0, 0}, {6, 0, 0}, {7, 40161, 40160}, {10, 40161, 40160}, {-4, 40161, 40160}};
    for (const Case& c : cases) {
        int value = 77;
        memory->SetCursor(c.cursor);
        EXPECT_EQ(c.writeError, ThrownID([&] { GBinaryShMemUtils::Write(*memory, value); })) << c.cursor;
        // A refused write leaves the cursor where it was; a successful one advances it by 4.
        EXPECT_EQ(c.writeError ? c.cursor : c.cursor + 4, memory->GetCursor());
        memory->SetCursor(c.cursor);
        int read = 0;
        EXPECT_EQ(c.readError, ThrownID([&] { GBinaryShMemUtils::Read(*memory, read); })) << c.cursor;
        // A failed read leaves the destination untouched, so it keeps 0.
        EXPECT_EQ(c.readError ? 0 : 77, read);
    }
}

TEST(GSharedMemoryBaseTest, BufferTransfersCheckStoredLengths) {
    auto memory = Make("Buffers", 32);
    memory->SetCursor(0);
    GBufferShMemUtils::Write(*memory, GBuffer("hello"));
    // A buffer is stored as a 4-byte length followed by its bytes: 4 + 5 = 9.
    EXPECT_EQ(9, memory->GetCursor());
    memory->SetCursor(0);
    GBuffer read;
    GBufferShMemUtils::Read(*memory, read);
    EXPECT_EQ(GBuffer("hello"), read);
    memory->SetCursor(0);
    GBufferShMemUtils::Write(*memory, GBuffer());
    memory->SetCursor(0);
    GBufferShMemUtils::Read(*memory, read);
    EXPECT_TRUE(read.IsEmpty());

    // A stored length that is negative or runs past the end is refused before any allocation.
    for (int stored : {-1, -2147483647 - 1, 29, 2147483647}) {
        memory->SetCursor(0);
        GBinaryShMemUtils::Write(*memory, stored);
        memory->SetCursor(0);
        // 29 is refused because 4 + 29 = 33 exceeds the 32 bytes; after each refusal the cursor is
        // back at 0.
        EXPECT_EQ(40161, ThrownID([&] { GBufferShMemUtils::Read(*memory, read); })) << stored;
        EXPECT_EQ(0, memory->GetCursor());
    }
    memory->SetCursor(4);
    // From cursor 4 the 25-byte text needs 4 + 4 + 25 = 33 bytes, one more than the area holds, so
    // nothing is written and the cursor stays at 4.
    EXPECT_EQ(40160, ThrownID([&] { GBufferShMemUtils::Write(*memory, GBuffer("twenty-five bytes of text")); }));
    EXPECT_EQ(4, memory->GetCursor());
}

TEST(GSharedMemoryBaseTest, LockerIsRecursiveAndReleasesOnEveryExit) {
    auto memory = Make("Nest", 4);
    // The lock word holds the holder's process ID while locked and 0 when free.
    int* word = memory->GetMutex().GetLockWord();
    {
        GSharedMemoryLocker<Memory> outer(*memory);
        EXPECT_EQ(getpid(), *word);
        {
            GSharedMemoryLocker<Memory> inner(*memory);
            // The nested locker raises the count instead of waiting on itself; releasing it keeps
            // the outer hold.
            EXPECT_EQ(2, memory->GetLockCount());
        }
        EXPECT_EQ(getpid(), *word);
    }
    EXPECT_EQ(0, *word);
    try {
        GSharedMemoryLocker<Memory> lock(*memory);
        // Thrown while locked: the locker's destructor releases during unwinding, leaving both the
        // word and the count at 0.
        throw GSimpleException(2450);
    } catch (const GException&) {
    }
    EXPECT_EQ(0, *word);
    EXPECT_EQ(0, memory->GetLockCount());
}

// Processes add to one counter under the lock: every increment survives.
TEST(GSharedMemoryBaseTest, ProcessesIncrementACounterWithoutLosingOne) {
    Watchdog watchdog(std::chrono::seconds(60), "counting processes");
    auto memory = Make("Counter", 4);
    // Four children each add 1 five hundred times, so a lost update shows as a total below 2000.
    constexpr int cChildren = 4;
    constexpr int cRounds = 500;
    std::vector<std::unique_ptr<ForkedChild>> children;
    for (int i = 0; i < cChildren; ++i) {
        children.push_back(std::make_unique<ForkedChild>([](ForkedChild&) {
            // Each child attaches by name to the segment the parent made.
            Memory mine(GBuffer(), GBuffer("Counter"));
            for (int r = 0; r < cRounds; ++r) {
                GSharedMemoryLocker<Memory> lock(mine);
                int value = 0;
                mine.SetCursor(0);
                GBinaryShMemUtils::Read(mine, value);
                mine.SetCursor(0);
                GBinaryShMemUtils::Write(mine, value + 1);
            }
            return 0;
        }));
    }
    for (auto& child : children)
        EXPECT_EQ(0, child->Wait(50000));
    int total = 0;
    memory->SetCursor(0);
    GBinaryShMemUtils::Read(*memory, total);
    EXPECT_EQ(cChildren * cRounds, total);
}

TEST(GSharedMemoryBaseTest, LockHeldByAStoppedProcessThrowsWithinTheBound) {
    Watchdog watchdog(std::chrono::seconds(30), "stopped holder");
    const int old = PUNIXIPMutexImp::GetLockTimeout();
    // With a 300 ms bound, the lock attempt must end with 40202 well within 1500 ms and leave the
    // count at 0.
    PUNIXIPMutexImp::SetLockTimeout(300);
    auto memory = Make("Stop", 4);
    ForkedChild child([](ForkedChild& self) {
        Memory mine(GBuffer(), GBuffer("Stop"));
        GSharedMemoryLocker<Memory> lock(mine);
        self.Signal();
        raise(SIGSTOP);
        return 0;
    });
    ASSERT_TRUE(child.AwaitSignal());
    const auto start = Clock::now();
    EXPECT_EQ(40202, ThrownID([&] { GSharedMemoryLocker<Memory> lock(*memory); }));
    EXPECT_LE(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(), 1500);
    EXPECT_EQ(0, memory->GetLockCount());
    child.Kill();
    child.Wait();
    PUNIXIPMutexImp::SetLockTimeout(old);
    // The killed child stays in the lists; the next attach removes it.
    memory.reset();
    bool created = false;
    {
        // created is true: with the parent detached, this attach makes the segment anew.
        Memory again(GBuffer(), GBuffer("Stop"), 4, created);
        EXPECT_TRUE(created);
    }
    // The killed child's count on the mutex went with its entry: once the last living user has
    // ended, nothing is left.
    EXPECT_TRUE(ShmTestEnvironment::Leftovers(ShmTestEnvironment::Prefix()).empty());
}

// Users killed while attached cannot take their count off the mutex; whoever drops their entries
// takes it off for them, so the mutex goes with the segment's last living user, whether that user
// was attached all along or came after every user had died.
TEST(GSharedMemoryBaseTest, UsersKilledAttachedLeaveNothingOnceTheLastLivingUserEnds) {
    Watchdog watchdog(std::chrono::seconds(30), "killed users");
    // Starts a child that attaches and stops, then kills it while still attached; the signal is
    // checked only after Wait, so the child is reaped either way.
    const auto killAttached = [](const char* id) {
        ForkedChild child([id](ForkedChild& self) {
            bool created = false;
            Memory mine(GBuffer(), GBuffer(id), 4, created);
            self.Signal();
            raise(SIGSTOP);
            return 0;
        });
        const bool signalled = child.AwaitSignal();
        child.Kill();
        const int status = child.Wait();
        ASSERT_TRUE(signalled) << id << ": the child ended with " << status;
    };
    {
        auto survivor = Make("Killed", 4);
        killAttached("Killed");
        // The survivor and the dead child each hold a count on the mutex.
        EXPECT_EQ(2, survivor->GetMutex().GetReferenceCount());
        // The next user drops the dead one's entry and its count; it is killed in turn.
        killAttached("Killed");
        // The second child dropped the first dead one's count and added its own before being
        // killed, so the count is still 2.
        EXPECT_EQ(2, survivor->GetMutex().GetReferenceCount());
    }
    EXPECT_TRUE(ShmTestEnvironment::Leftovers(ShmTestEnvironment::Prefix()).empty());

    killAttached("Orphan");
    // With no living user left, the dead child's two objects stay behind.
    EXPECT_EQ(2u, ShmTestEnvironment::Leftovers(ShmTestEnvironment::Prefix()).size());
    {
        bool created = false;
        Memory again(GBuffer(), GBuffer("Orphan"), 4, created);
        EXPECT_TRUE(created);
        // The new user drops the dead entry and makes the segment anew, so the count is only its
        // own.
        EXPECT_EQ(1, again.GetMutex().GetReferenceCount());
    }
    EXPECT_TRUE(ShmTestEnvironment::Leftovers(ShmTestEnvironment::Prefix()).empty());
}

}  // namespace
