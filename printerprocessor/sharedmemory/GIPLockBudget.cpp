/*
 * Keeps one lock-wait budget per thread, counted in microseconds. The outermost GIPLockBudget
 * opens it at the full lock bound, and nested ones join it without resetting it. Aside swaps in a
 * budget of its own length and restores the saved one when it ends.
 */
#include "printerprocessor/sharedmemory/GIPLockBudget.h"

#include "mac/ipc/PUNIXIPMutexImp.h"

namespace {

struct Budget {
    bool open = false;
    long long leftMicroseconds = 0;
};

thread_local Budget sBudget;

}  // namespace

// mOpened is true only for the object that opened the budget, so only that outermost object clears
// it on destruction.
GIPLockBudget::GIPLockBudget() : mOpened(!sBudget.open) {
    if (!mOpened)
        return;
    sBudget.open = true;
    sBudget.leftMicroseconds = static_cast<long long>(PUNIXIPMutexImp::GetLockTimeout()) * 1000;
}

GIPLockBudget::~GIPLockBudget() {
    if (mOpened)
        sBudget = Budget();
}

GIPLockBudget::Aside::Aside(int milliseconds) : mOpen(sBudget.open), mLeftMicroseconds(sBudget.leftMicroseconds) {
    sBudget.open = true;
    sBudget.leftMicroseconds = static_cast<long long>(milliseconds > 0 ? milliseconds : 0) * 1000;
}

GIPLockBudget::Aside::~Aside() {
    sBudget.open = mOpen;
    sBudget.leftMicroseconds = mLeftMicroseconds;
}

int GIPLockBudget::NextWaitMs() {
    const int bound = PUNIXIPMutexImp::GetLockTimeout();
    if (!sBudget.open)
        return bound;
    const long long left = sBudget.leftMicroseconds / 1000;
    // With a 5000 ms bound and 1200500 µs left, this gives 1200. A spent or overdrawn budget gives
    // 0, so the lock is only tried once.
    return left < bound ? static_cast<int>(left > 0 ? left : 0) : bound;
}

void GIPLockBudget::Spend(long long microseconds) {
    if (sBudget.open && microseconds > 0)
        sBudget.leftMicroseconds -= microseconds;
}

bool GIPLockBudget::IsOpen() { return sBudget.open; }
