/*
 * Checks GLockFile alone: what IsLocked answers for each held type, DeleteFile refusing with
 * exception 40093 while a lock is held, copies being separate unlocked locks on the same file, and
 * IsBlockedByCallingThread telling a lock of the calling thread from one held elsewhere. A forked
 * child checks that locks inherited from the parent are not taken for its own.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/services/locks/LockTestSupport.h"
#include "support/FileFixtures.h"
#include "support/FoundationStartup.h"
#include "support/ScopedTempFolder.h"

namespace {

class GLockFileTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { StartFoundation(); }
    // Each test gets a fresh lock path in its own temporary folder.
    void SetUp() override { mPath = mTemp / "KelvoraPrinterProcessor.prefslock"; }

    ScopedTempFolder mTemp;
    std::string mPath;
};

TEST_F(GLockFileTest, AnExclusiveLockAlsoCountsAsShared) {
    struct Case {
        GLockFile::LockType held;
        bool none, shared, exclusive;
    };
    // Asking for cShared is true for both held types; asking for cExclusive is true only when
    // exclusive is held.
    for (Case const& c : {Case{GLockFile::cShared, false, true, false}, Case{GLockFile::cExclusive, false, true, true}}) {
        GLockFile lock(PathOf(mPath));
        ASSERT_TRUE(lock.Lock(c.held));
        // Asking for cNoLock is true only when nothing is held.
        EXPECT_EQ(lock.IsLocked(GLockFile::cNoLock), c.none);
        EXPECT_EQ(lock.IsLocked(GLockFile::cShared), c.shared);
        EXPECT_EQ(lock.IsLocked(GLockFile::cExclusive), c.exclusive);
        lock.UnLock();
        EXPECT_TRUE(lock.IsLocked(GLockFile::cNoLock));
        EXPECT_FALSE(lock.IsLocked(GLockFile::cShared));
    }
}

TEST_F(GLockFileTest, DeleteFileRefusesWhileALockIsHeld) {
    for (GLockFile::LockType type : {GLockFile::cShared, GLockFile::cExclusive}) {
        GLockFile lock(PathOf(mPath));
        ASSERT_TRUE(lock.Lock(type));
        try {
            // Refused with 40093 while a lock of either type is held; the file and the lock both
            // stay.
            lock.DeleteFile();
            ADD_FAILURE() << "no exception";
        } catch (GException const& e) {
            EXPECT_EQ(e.GetExceptionID(), 40093);
        }
        EXPECT_TRUE(Exists(mPath));
        EXPECT_TRUE(lock.IsLocked(type));
        lock.UnLock();
        // Once unlocked, the file can be deleted.
        lock.DeleteFile();
        EXPECT_FALSE(Exists(mPath));
        // A missing file, or one that cannot be removed, is no failure.
        lock.DeleteFile();
    }
}

TEST_F(GLockFileTest, ACopyIsANewUnlockedLockOnTheSameFile) {
    GLockFile lock(PathOf(mPath));
    ASSERT_TRUE(lock.Lock(GLockFile::cExclusive));
    // A copy keeps the file spec but gets no lock of its own.
    GLockFile copy(lock);
    EXPECT_FALSE(copy.IsLocked(GLockFile::cShared));
    EXPECT_EQ(copy.GetLockFileSpec(), lock.GetLockFileSpec());
    // The copy conflicts with the original like any other object would, until the original
    // unlocks.
    EXPECT_FALSE(copy.Lock(GLockFile::cShared));
    lock.UnLock();
    EXPECT_TRUE(copy.Lock(GLockFile::cShared));
}

TEST_F(GLockFileTest, TheCallingThreadKnowsWhenItBlocksItself) {
    GLockFile held(PathOf(mPath));
    GLockFile asking(PathOf(mPath));
    // Nothing opened yet: nothing known.
    EXPECT_FALSE(asking.IsBlockedByCallingThread(GLockFile::cExclusive));
    ASSERT_TRUE(held.Lock(GLockFile::cShared));
    // The shared lock held by the other object of this thread refuses the exclusive request.
    ASSERT_FALSE(asking.Lock(GLockFile::cExclusive));
    EXPECT_TRUE(asking.IsBlockedByCallingThread(GLockFile::cExclusive));
    // Shared does not conflict with shared.
    EXPECT_FALSE(asking.IsBlockedByCallingThread(GLockFile::cShared));
    // An object is never blocked by its own lock.
    EXPECT_FALSE(held.IsBlockedByCallingThread(GLockFile::cExclusive));  // its own lock does not count
    held.UnLock();
    EXPECT_FALSE(asking.IsBlockedByCallingThread(GLockFile::cExclusive));
    ASSERT_TRUE(held.Lock(GLockFile::cExclusive));
    // Exclusive held in this thread blocks even a shared request.
    EXPECT_TRUE(asking.IsBlockedByCallingThread(GLockFile::cShared));
}

// A forked child inherits the table of held locks but not the threads: its own wait is a real one.
TEST_F(GLockFileTest, AForkedChildDoesNotTakeItsParentsLocksForItsOwn) {
    GLockFile held(PathOf(mPath));
    ASSERT_TRUE(held.Lock(GLockFile::cExclusive));
    // The child answers 1 if it got the lock and 2 if it blamed itself; 0 is the only pass.
    const int result = ForkedChild::RunCheck([&] {
        GLockFile asking(PathOf(mPath));
        if (asking.Lock(GLockFile::cShared))
            return 1;
        return asking.IsBlockedByCallingThread(GLockFile::cShared) ? 2 : 0;
    });
    EXPECT_EQ(result, 0);
}

}  // namespace
