/*
 * Takes the lock of one lock file when constructed and keeps it until ReleaseLock or the
 * destructor; mHeld tells whether this object holds it, so the lock is let go only once. The
 * constructor tries once, and only when asked to wait does WaitForLock retry, sleeping in short
 * steps against one deadline. Failures are thrown through GLockFile::ThrowCouldNotLock.
 */
#include "services/locks/GLockByFile.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "core/base/GException.h"
#include "mac/system/PSystem.h"
#include "services/paths/GPathName.h"

namespace {

// -1 means not set; SetWaitLimit stores only -1 or a non-negative value, and GetWaitLimit reads it
// on each wait.
std::atomic<int> sWaitLimit{-1};

int WaitLimitFromEnvironment() {
    char const* text = std::getenv("TROVEL_LOCK_WAIT_MS");
    // Gives -1 (not set) for a missing value, one not starting with a digit, trailing text, a
    // range error, or more than one day; e.g. "5000" gives 5000, "5s" gives -1.
    if (text == nullptr || *text < '0' || *text > '9')
        return -1;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value > 24L * 3600 * 1000)
        return -1;
    return static_cast<int>(value);
}

}  // namespace

GLockByFile::GLockByFile(GPathName const& lockFile, GLockFile::LockType type, bool wait) : mLock(lockFile) {
    mHeld = mLock.Lock(type);
    if (!mHeld && wait)
        WaitForLock(type);
}

GLockByFile::~GLockByFile() {
    try {
        ReleaseLock();
    } catch (...) {
        // The lock file's destructor closes the descriptor, which drops the lock anyway.
    }
}

void GLockByFile::ReleaseLock() {
    if (!mHeld)
        return;
    mLock.UnLock();
    mHeld = false;
}

void GLockByFile::SetWaitLimit(int milliseconds) {
    sWaitLimit.store(milliseconds < 0 ? -1 : milliseconds);
}

int GLockByFile::GetWaitLimit() {
    const int set = sWaitLimit.load();
    if (set >= 0)
        return set;
    const int fromEnvironment = WaitLimitFromEnvironment();
    return fromEnvironment >= 0 ? fromEnvironment : cDefaultWaitLimitMilliseconds;
}

void GLockByFile::WaitForLock(GLockFile::LockType type) {
    using Clock = std::chrono::steady_clock;
    // The deadline is fixed once, so all retries share one limit; a limit of 0 throws on the first
    // pass without sleeping.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(GetWaitLimit());
    for (;;) {
        // Checked before each sleep, so waiting on itself throws at once.
        if (mLock.IsBlockedByCallingThread(type))
            GLockFile::ThrowCouldNotLock(mLock.GetLockFileSpec());
        // Rounded up, so the wait never ends before the limit.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            GLockFile::ThrowCouldNotLock(mLock.GetLockFileSpec());
        // Sleeps the lesser of the retry step and the time left; e.g. 40 ms left gives one 40 ms
        // sleep, then a last try.
        PSystem::MilliSleep(static_cast<int>(left < cRetryMilliseconds ? left : cRetryMilliseconds));
        mHeld = mLock.Lock(type);
        if (mHeld)
            return;
    }
}
