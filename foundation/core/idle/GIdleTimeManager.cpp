/*
 * Runs idle-time clients off the repeater signal. Receive allows one pass per cPassInterval and
 * serves clients in rotation until cSliceLength runs out; Execute serves a single client on
 * demand. Each serving path puts a Walk on the stack, which chains itself into the manager and
 * sets the executing flag. The destructor marks every walk ended, so Serve returns false and
 * callers return without touching the deleted manager.
 */
#include "core/idle/GIdleTimeManager.h"

#include "core/signals/GBasicSignals.h"

GIdleTimeManager* GIdleTimeManager::sInstance = nullptr;
GIdleTimeManager::Clock GIdleTimeManager::sClock = nullptr;

double GIdleTimeManager::Now() { return sClock != nullptr ? sClock() : GTimer().GetCurrentSeconds(); }

// One serving walk, on the stack. A manager deleted while walks run marks them ended, and an
// ended walk no longer touches it: neither the chain of walks nor the executing flag.
class GIdleTimeManager::Walk {
public:
    Walk(GIdleTimeManager& manager, bool executing)
        : mManager(manager), mOuter(manager.mWalk), mWasExecuting(manager.mExecuting) {
        manager.mWalk = this;
        // A nested walk keeps the flag raised when an outer walk had it, so Execute called inside
        // a pass still reports executing.
        manager.mExecuting = executing || mWasExecuting;
    }
    ~Walk() {
        // The manager is deleted, so neither the chain nor the flag may be written.
        if (mEnded)
            return;
        mManager.mWalk = mOuter;
        mManager.mExecuting = mWasExecuting;
    }
    Walk(Walk const&) = delete;
    Walk& operator=(Walk const&) = delete;

    bool Ended() const { return mEnded; }
    static void EndAll(Walk* innermost) {
        for (Walk* walk = innermost; walk != nullptr; walk = walk->mOuter)
            walk->mEnded = true;
    }

private:
    GIdleTimeManager& mManager;
    Walk* const mOuter;
    bool const mWasExecuting;
    bool mEnded = false;
};

void GIdleTimeManager::Initialize() {
    if (sInstance == nullptr)
        sInstance = new GIdleTimeManager;
}

void GIdleTimeManager::Finalize() {
    GIdleTimeManager* manager = sInstance;
    // Cleared before the delete, so GetInstance returns null while the manager is being destroyed.
    sInstance = nullptr;
    delete manager;
}

GIdleTimeManager::GIdleTimeManager() = default;

GIdleTimeManager::~GIdleTimeManager() {
    // This runs first, so walks still on the stack are ended before their destructors run.
    Walk::EndAll(mWalk);
    UnSubscribeAll();
}

void GIdleTimeManager::RegisterClient(GIdleTimeClient* client) {
    if (client == nullptr)
        return;
    if (mClients.FindItem(client) < 0)
        mClients.AddItem(client);
    UpdateRepeaterSubscription();
}

void GIdleTimeManager::UnRegisterClient(GIdleTimeClient* client) {
    const int index = mClients.FindItem(client);
    if (index >= 0) {
        mClients.RemoveItemAt(index);
        // Keep the rotation on the client that follows the last one served (-1: the first).
        if (index <= mLastIndex)
            --mLastIndex;
    }
    UpdateRepeaterSubscription();
}

GIdleTimeClient* GIdleTimeManager::ScheduleIdleTimeClient() {
    const int n = mClients.GetCount();
    if (n == 0)
        return nullptr;
    // This wraps to 0 past the end or from a negative index: with 3 clients, a last index of 2
    // becomes 0.
    mLastIndex = mLastIndex + 1 >= n || mLastIndex < 0 ? 0 : mLastIndex + 1;
    return mClients[mLastIndex];
}

bool GIdleTimeManager::Serve(GIdleTimeClient* client, Walk const& walk) {
    if (client == nullptr)
        return true;
    const bool more = client->DoIdleTime();
    // This is checked before anything else, because the client may have finalized the manager,
    // leaving this deleted.
    if (walk.Ended())
        return false;
    if (!more)
        UnRegisterClient(client);
    return true;
}

void GIdleTimeManager::Receive(int id, const GEmptyMessage&) {
    if (id != GBasicSignals::cRepeaterTime)
        return;
    if (mTimed && Now() - mPassStart < cPassInterval)
        return;
    mPassStart = Now();
    mTimed = true;
    Walk walk(*this, true);
    if (NeedsNextRun()) {
        if (!Serve(ScheduleIdleTimeClient(), walk))
            return;
        while (NeedsNextRun() && Now() - mPassStart < cSliceLength) {
            if (!Serve(ScheduleIdleTimeClient(), walk))
                return;
        }
    }
    // Drops the subscription when the pass left no clients.
    UpdateRepeaterSubscription();
}

bool GIdleTimeManager::Execute() {
    Walk walk(*this, false);
    return Serve(ScheduleIdleTimeClient(), walk) && NeedsNextRun();
}

void GIdleTimeManager::UpdateRepeaterSubscription() {
    const bool subscribed = IsSubscribed(GBasicSignals::cRepeaterTime);
    if (mClients.GetCount() == 0 && subscribed) {
        mTimed = false;
        UnSubscribe(GBasicSignals::cRepeaterTime);
    } else if (mClients.GetCount() > 0 && !subscribed) {
        Subscribe(GBasicSignals::cRepeaterTime);
        mPassStart = Now();
        mTimed = true;
    }
}
