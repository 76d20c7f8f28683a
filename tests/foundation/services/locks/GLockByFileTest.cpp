/*
 * Checks GLockByFile, the scoped lock over a lock file: holding it for a scope, refusing or
 * waiting on conflicts, choosing the wait limit, ending bounded and nested waits with exception
 * 40092, and keeping counts exact across threads and processes. Conflicting locks are held by
 * child processes through LockHolder, so they are real cross-process locks. Each test starts with
 * TROVEL_LOCK_WAIT_MS unset, and ScopedWaitLimit clears the setter's value when its scope ends. A
 * Watchdog bounds every test that could otherwise hang in a wait.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "foundation/services/locks/LockTestSupport.h"
#include "services/locks/GLockByFile.h"
#include "support/Elapsed.h"
#include "support/FileFixtures.h"
#include "support/FoundationStartup.h"
#include "support/ProcessStates.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedTempFolder.h"
#include "support/Watchdog.h"

namespace {

// Reads the number in the file, adds one and writes it back, slowly enough that two unguarded
// writers would lose counts.
void AddOne(std::string const& path) {
    // Both the "<missing>" answer and an empty file count as 0, so the first writer writes 1.
    const std::string text = ReadFile(path);
    const long value = text == "<missing>" || text.empty() ? 0 : std::stol(text);
    // Widens the gap between read and write, so two unguarded writers that interleave here would
    // both write the same value and lose one count.
    std::this_thread::yield();
    WriteFile(path, std::to_string(value + 1));
}

class GLockByFileTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { StartFoundation(); }
    void SetUp() override {
        // A fresh path inside this test's own temporary folder, so no lock outlives a test.
        mPath = mTemp / "Kelvora.uprefslock";
        // Without this, a value left in the environment would change every wait in the suite.
        mEnvironment.Unset("TROVEL_LOCK_WAIT_MS");
    }

    ScopedTempFolder mTemp;
    ScopedEnvironment mEnvironment;
    std::string mPath;
};

TEST_F(GLockByFileTest, TakesTheLockForItsScope) {
    {
        GLockByFile scoped(PathOf(mPath), GLockFile::cExclusive, false);
        EXPECT_TRUE(scoped.HasLock());
        // The shared request comes from a child process and is refused because the exclusive lock
        // here is real across processes.
        EXPECT_EQ(LockHolder(mPath, GLockFile::cShared).GetAnswer(), LockHolder::cRefused);
        scoped.ReleaseLock();
        EXPECT_FALSE(scoped.HasLock());
        EXPECT_EQ(LockHolder(mPath, GLockFile::cExclusive).GetAnswer(), LockHolder::cLocked);
        // A second ReleaseLock with nothing held is exercised on purpose and must not throw.
        scoped.ReleaseLock();
    }
    {
        GLockByFile scoped(PathOf(mPath), GLockFile::cExclusive, false);
        ASSERT_TRUE(scoped.HasLock());
    }
    // Only the destructor of the second object can have let go here.
    EXPECT_EQ(LockHolder(mPath, GLockFile::cExclusive).GetAnswer(), LockHolder::cLocked);
}

TEST_F(GLockByFileTest, WithoutWaitingAConflictIsNoLockAndNoError) {
    LockHolder writer(mPath, GLockFile::cExclusive);
    ASSERT_TRUE(writer.Locked());
    const Clock::time_point start = Clock::now();
    // With false the object does not wait: a conflict leaves it without a lock instead of
    // throwing.
    GLockByFile scoped(PathOf(mPath), GLockFile::cShared, false);
    EXPECT_FALSE(scoped.HasLock());
    // A wait would last the 30 s limit; the bound leaves room for a loaded machine.
    EXPECT_LT(MillisecondsSince(start), 1500);
    scoped.ReleaseLock();
}

TEST_F(GLockByFileTest, TwoReadersInDifferentProcessesShare) {
    LockHolder one(mPath, GLockFile::cShared);
    LockHolder two(mPath, GLockFile::cShared);
    EXPECT_TRUE(one.Locked());
    EXPECT_TRUE(two.Locked());
    // A third shared lock from this process joins the two held by the children.
    GLockByFile third(PathOf(mPath), GLockFile::cShared, false);
    EXPECT_TRUE(third.HasLock());
}

TEST_F(GLockByFileTest, AReaderWaitsForTheWriterAndGoesOnRightAfterIt) {
    Watchdog watchdog(std::chrono::seconds(20), "waiting for a writer");
    const Clock::time_point start = Clock::now();
    // The child lets go by itself after 500 ms, with no call from the test.
    LockHolder writer(mPath, GLockFile::cExclusive, LockHolder::cGLockFile, 500);
    ASSERT_TRUE(writer.Locked());
    GLockByFile reader(PathOf(mPath), GLockFile::cShared, true);
    const long long gotAt = MillisecondsSince(start);
    EXPECT_TRUE(reader.HasLock());
    // The reader cannot have its lock before the child let go at 500 ms.
    EXPECT_GE(gotAt, 500);
    // One retry step after the release, with room for a loaded machine.
    EXPECT_LT(gotAt, 500 + GLockByFile::cRetryMilliseconds + 4000);
}

struct LimitCase {
    char const* what;
    int set;                  // SetWaitLimit; -1 none
    char const* environment;  // TROVEL_LOCK_WAIT_MS; null unset
    int expected;
};

// The setter wins over the environment. The environment counts only as a whole non-negative
// decimal that fits; zero is a valid limit. Any other text falls back to the default.
TEST_F(GLockByFileTest, TheWaitLimitComesFromTheSetterTheEnvironmentOrTheDefault) {
    const LimitCase cases[] = {
        {"default", -1, nullptr, GLockByFile::cDefaultWaitLimitMilliseconds},
        {"environment", -1, "2500", 2500},
        {"environment zero", -1, "0", 0},
        {"setter wins", 700, "2500", 700},
        {"negative text", -1, "-5", GLockByFile::cDefaultWaitLimitMilliseconds},
        {"not a number", -1, "soon", GLockByFile::cDefaultWaitLimitMilliseconds},
        {"trailing junk", -1, "100ms", GLockByFile::cDefaultWaitLimitMilliseconds},
        {"empty", -1, "", GLockByFile::cDefaultWaitLimitMilliseconds},
        {"overflow", -1, "99999999999999999999", GLockByFile::cDefaultWaitLimitMilliseconds},
    };
    for (LimitCase const& c : cases) {
        // With -1 no setter value is given, so the environment or the default decides.
        ScopedWaitLimit limit(c.set);
        if (c.environment)
            mEnvironment.Set("TROVEL_LOCK_WAIT_MS", c.environment);
        else
            mEnvironment.Unset("TROVEL_LOCK_WAIT_MS");
        EXPECT_EQ(GLockByFile::GetWaitLimit(), c.expected) << c.what;
    }
}

// A hung peer must not freeze this process: the wait ends with 40092 once the limit has passed.
TEST_F(GLockByFileTest, ABoundedWaitEndsWith40092InBoundedTime) {
    Watchdog watchdog(std::chrono::seconds(20), "a bounded lock wait");
    LockHolder hung(mPath, GLockFile::cExclusive);
    ASSERT_TRUE(hung.Locked());
    struct Case {
        bool setter;
        int milliseconds;
    };
    // Setter 400 against an environment of 60000 shows that the setter wins. 300 comes from the
    // environment alone. 0 means give up at the first conflict.
    for (Case const& c : {Case{true, 400}, Case{false, 300}, Case{true, 0}}) {
        ScopedWaitLimit limit(c.setter ? c.milliseconds : -1);
        // When the setter is used, the 60000 ms in the environment would trip the 20 s watchdog if
        // it were obeyed.
        mEnvironment.Set("TROVEL_LOCK_WAIT_MS", std::to_string(c.setter ? 60000 : c.milliseconds));
        const Clock::time_point start = Clock::now();
        try {
            GLockByFile reader(PathOf(mPath), GLockFile::cShared, true);
            ADD_FAILURE() << "no exception after " << c.milliseconds << " ms";
        } catch (GException const& e) {
            EXPECT_EQ(e.GetExceptionID(), 40092);
        }
        const long long took = MillisecondsSince(start);
        EXPECT_GE(took, c.milliseconds);
        // Example: a 400 ms limit must take between 400 and 1899 ms.
        EXPECT_LT(took, c.milliseconds + 1500);
    }
}

// A wait for a lock that the calling thread holds itself through another object would never end.
TEST_F(GLockByFileTest, ANestedWaitOnALockOfTheSameThreadFailsAtOnce) {
    Watchdog watchdog(std::chrono::seconds(20), "a nested lock wait");
    // 60000 ms is far beyond the 1000 ms bound below, so an exception within that bound cannot be
    // a timeout.
    ScopedWaitLimit limit(60000);
    struct Case {
        GLockFile::LockType outer;
        GLockFile::LockType inner;
    };
    for (Case const& c : {Case{GLockFile::cExclusive, GLockFile::cShared}, Case{GLockFile::cExclusive, GLockFile::cExclusive},
                          Case{GLockFile::cShared, GLockFile::cExclusive}}) {
        GLockByFile outer(PathOf(mPath), c.outer, true);
        ASSERT_TRUE(outer.HasLock());
        const Clock::time_point start = Clock::now();
        try {
            GLockByFile inner(PathOf(mPath), c.inner, true);
            ADD_FAILURE() << "no exception";
        } catch (GException const& e) {
            EXPECT_EQ(e.GetExceptionID(), 40092);
        }
        // It fails at once rather than waiting out the limit.
        EXPECT_LT(MillisecondsSince(start), 1000);
        // The failed inner attempt must not disturb the outer lock.
        EXPECT_TRUE(outer.HasLock());
    }
    // Shared within shared is no conflict at all.
    GLockByFile outer(PathOf(mPath), GLockFile::cShared, true);
    GLockByFile inner(PathOf(mPath), GLockFile::cShared, true);
    EXPECT_TRUE(inner.HasLock());
}

// Another thread's lock is a real wait: that thread may let go.
TEST_F(GLockByFileTest, AThreadWaitsForAnotherThreadsLock) {
    Watchdog watchdog(std::chrono::seconds(20), "a lock held by another thread");
    ScopedWaitLimit limit(10000);
    // A unique_ptr lets the test drop the lock part way through with reset.
    auto outer = std::make_unique<GLockByFile>(PathOf(mPath), GLockFile::cExclusive, true);
    ASSERT_TRUE(outer->HasLock());
    std::atomic<bool> released{false};
    std::atomic<bool> got{false};
    std::atomic<bool> gotBeforeRelease{false};
    std::atomic<pid_t> waiterId{0};
    std::thread waiter([&] {
        // The waiter publishes its thread id so the main thread can check that it has gone to
        // sleep in its wait.
        waiterId = ThisThreadId();
        GLockByFile inner(PathOf(mPath), GLockFile::cShared, true);
        // Set after the wait ends; true would mean the lock was granted while the outer lock was
        // still held.
        gotBeforeRelease = !released.load();
        got = inner.HasLock();
    });
    // Let go once the waiter has come to wait for it.
    while (waiterId == 0)
        std::this_thread::yield();
    // An asleep waiter is blocked in a real wait, not failing at once as a nested wait in one
    // thread would.
    EXPECT_TRUE(AwaitThreadAsleep(waiterId));
    // The flag is set before the reset, so a waiter woken by the release always sees it true.
    released = true;
    outer.reset();
    waiter.join();
    EXPECT_TRUE(got);
    EXPECT_FALSE(gotBeforeRelease);
}

TEST_F(GLockByFileTest, ConcurrentThreadsCountUnderTheExclusiveLock) {
    Watchdog watchdog(std::chrono::seconds(60), "threads counting under a lock");
    // 30 s per wait stays well inside the 60 s watchdog.
    ScopedWaitLimit limit(30000);
    const std::string counter = mTemp / "counter";
    constexpr int cThreads = 4;
    constexpr int cRounds = 25;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < cThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < cRounds; ++i) {
                try {
                    GLockByFile lock(PathOf(mPath), GLockFile::cExclusive, true);
                    AddOne(counter);
                } catch (...) {
                    ++failures;
                }
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
    // 4 threads × 25 rounds = 100; any lost update leaves the file below 100.
    EXPECT_EQ(ReadFile(counter), std::to_string(cThreads * cRounds));
}

TEST_F(GLockByFileTest, ProcessesCountUnderTheExclusiveLock) {
    const std::string counter = mTemp / "counter";
    constexpr int cChildren = 4;
    constexpr int cRounds = 25;
    std::vector<pid_t> children;
    for (int c = 0; c < cChildren; ++c)
        children.push_back(ForkedChild::StartCheck([&] {
            // Set in the child after the fork, so the parent's wait limit is untouched.
            GLockByFile::SetWaitLimit(30000);
            for (int i = 0; i < cRounds; ++i) {
                GLockByFile lock(PathOf(mPath), GLockFile::cExclusive, true);
                if (!lock.HasLock())
                    return 1;
                AddOne(counter);
            }
            return 0;
        }));
    for (pid_t child : children)
        EXPECT_EQ(ForkedChild::WaitFor(child, std::chrono::seconds(60)), 0);
    EXPECT_EQ(ReadFile(counter), std::to_string(cChildren * cRounds));
}

}  // namespace
