/*
 * Lets any thread run a procedure on a designated main thread and wait for it. The main thread is
 * the one given to SetMainThread or, failing that, the thread that loaded this code. Calls from
 * other threads go to the current Hook, by default a queue that the main thread drains only inside
 * Serve or ProcessPendingCalls. A caller off the main thread blocks in CallAndWait until that
 * happens, while a caller on it runs the procedure at once.
 */
#include "standin/StandinMainThread.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

class MainThreadRecord {
public:
    void Set(pthread_t thread) {
        std::lock_guard<std::mutex> lock(mMutex);
        mThread = thread;
        mSet = true;
    }

    // Unset only while the library is being loaded, so the caller is the loading thread.
    pthread_t Get() {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mSet) {
            mThread = pthread_self();
            mSet = true;
        }
        return mThread;
    }

private:
    std::mutex mMutex;
    pthread_t mThread{};
    bool mSet = false;
};

MainThreadRecord& Record() {
    static MainThreadRecord fRecord;
    return fRecord;
}

// Runs during static initialization, so the loading thread is claimed as main before anyone asks.
[[maybe_unused]] const bool cClaimedAtLoad = (Record().Get(), true);

// A call waiting for the main thread; it lives on the waiting caller's stack.
struct PendingCall {
    // Points at the caller's function, which stays alive because the caller waits until done.
    explicit PendingCall(const std::function<void()>& c) : call(&c) {}
    const std::function<void()>* call;
    bool done = false;
    std::condition_variable doneChanged;
};

class QueueHook final : public StandinMainThread::Hook {
public:
    void CallAndWait(const std::function<void()>& call) override {
        PendingCall pending(call);
        std::unique_lock<std::mutex> lock(mMutex);
        mQueue.push_back(&pending);
        mArrived.notify_all();
        // wait releases mMutex while sleeping, which lets Serve take the queue; it returns only
        // after RunPending has run the call and set done.
        pending.doneChanged.wait(lock, [&pending] { return pending.done; });
    }

    void Serve(int milliseconds) override {
        using Clock = std::chrono::steady_clock;
        // A zero or negative wait gives a deadline of now, so Serve runs the queued calls once and
        // returns.
        const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds > 0 ? milliseconds : 0);
        for (;;) {
            RunPending();
            std::unique_lock<std::mutex> lock(mMutex);
            if (Clock::now() >= deadline)
                return;
            // Wakes on a new call or at the deadline, and the loop runs whatever arrived before
            // checking the time again.
            mArrived.wait_until(lock, deadline, [this] { return !mQueue.empty(); });
        }
    }

private:
    // Runs the calls queued so far; a call that sleeps on the main thread serves later ones itself.
    void RunPending() {
        std::deque<PendingCall*> batch;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            // The queue is taken whole and the calls run without the lock, so callers can keep
            // queuing meanwhile.
            batch.swap(mQueue);
        }
        for (PendingCall* pending : batch) {
            (*pending->call)();
            std::lock_guard<std::mutex> lock(mMutex);
            pending->done = true;
            // Notified under the lock: once the caller sees done it destroys the record.
            pending->doneChanged.notify_one();
        }
    }

    std::mutex mMutex;
    std::condition_variable mArrived;
    std::deque<PendingCall*> mQueue;
};

std::shared_ptr<StandinMainThread::Hook> DefaultHook() {
    // One queue is shared by every user of the default, so SetHook(nullptr) brings back the same
    // queue.
    static const std::shared_ptr<StandinMainThread::Hook> cHook = std::make_shared<QueueHook>();
    return cHook;
}

struct HookSlot {
    std::mutex mutex;
    std::shared_ptr<StandinMainThread::Hook> hook;
};

HookSlot& Slot() {
    static HookSlot fSlot;
    return fSlot;
}

std::shared_ptr<StandinMainThread::Hook> CurrentHook() {
    HookSlot& slot = Slot();
    std::lock_guard<std::mutex> lock(slot.mutex);
    // The default is installed on first use.
    if (!slot.hook)
        slot.hook = DefaultHook();
    return slot.hook;
}

}  // namespace

bool StandinMainThread::Hook::IsMainThread() const {
    return pthread_equal(pthread_self(), StandinMainThread::GetMainThread()) != 0;
}

void StandinMainThread::SetHook(std::shared_ptr<Hook> hook) {
    if (!hook)
        hook = DefaultHook();
    HookSlot& slot = Slot();
    std::lock_guard<std::mutex> lock(slot.mutex);
    slot.hook = std::move(hook);
}

void StandinMainThread::SetMainThread(pthread_t thread) { Record().Set(thread); }

void StandinMainThread::SetCurrentThreadAsMain() { Record().Set(pthread_self()); }

pthread_t StandinMainThread::GetMainThread() { return Record().Get(); }

bool StandinMainThread::IsMainThread() { return CurrentHook()->IsMainThread(); }

void StandinMainThread::RunOnMainThread(Procedure proc, void* param) {
    if (!proc)
        return;
    // Exceptions are swallowed, so none escapes on the main thread or into the waiting caller.
    const std::function<void()> guarded = [proc, param]() noexcept {
        try {
            proc(param);
        } catch (...) {
            // The caller may be on another thread and expects nothing back.
        }
    };
    const std::shared_ptr<Hook> hook = CurrentHook();
    // On the main thread the call runs at once; queuing it there would wait for a Serve that only
    // this thread could make.
    if (hook->IsMainThread()) {
        guarded();
        return;
    }
    hook->CallAndWait(guarded);
}

void StandinMainThread::Serve(int milliseconds) {
    const std::shared_ptr<Hook> hook = CurrentHook();
    // Only the main thread serves; a call from any other thread returns at once.
    if (!hook->IsMainThread())
        return;
    hook->Serve(milliseconds);
}

void StandinMainThread::ProcessPendingCalls() { Serve(0); }
