/*
 * Tests StandinMainThread, the process-wide idea of a main thread, in two modes. By default the
 * thread that loaded the code is main until another thread calls SetCurrentThreadAsMain, and
 * RunOnMainThread runs calls in place on it. With a Hook installed, IsMainThread, RunOnMainThread
 * and Serve are routed to the hook. OwnThreadHook plays an event loop whose main thread is a
 * private worker fed through a queue. Because the main thread and the hook are global, TearDown
 * removes the hook and names the test thread main again after each test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "standin/StandinMainThread.h"

namespace {

// Like an event loop's hook: the main thread is a thread of its own that runs queued calls.
class OwnThreadHook : public StandinMainThread::Hook {
public:
    // The thread starts inside the initializer list, so Loop can use the mutex, queue and flag
    // only because mThread is declared after them and is therefore constructed last.
    OwnThreadHook() : mThread([this] { Loop(); }) {}
    ~OwnThreadHook() override {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            // Calls already queued still run, because Loop returns only once the queue is empty,
            // and join waits for that.
            mStop = true;
        }
        mChanged.notify_all();
        mThread.join();
    }

    bool IsMainThread() const override { return std::this_thread::get_id() == mThread.get_id(); }

    void CallAndWait(const std::function<void()>& call) override {
        // packaged_task stores any exception the call throws in the future instead of letting it
        // end the loop thread; done.get() then hands the exception to the waiting caller.
        std::packaged_task<void()> task(call);
        std::future<void> done = task.get_future();
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mQueue.push_back(std::move(task));
        }
        mChanged.notify_all();
        done.get();
    }

    // Counts calls so the test can see whether a Serve request reached the hook at all.
    void Serve(int) override { ++mServeCalls; }

    std::thread::id MainId() const { return mThread.get_id(); }

    std::atomic<int> mServeCalls{0};

private:
    void Loop() {
        std::unique_lock<std::mutex> lock(mMutex);
        for (;;) {
            mChanged.wait(lock, [this] { return mStop || !mQueue.empty(); });
            if (mQueue.empty())
                return;
            std::packaged_task<void()> task = std::move(mQueue.front());
            mQueue.pop_front();
            // The lock is dropped while the task runs so other threads can queue calls meanwhile.
            lock.unlock();
            task();
            lock.lock();
        }
    }

    std::mutex mMutex;
    std::condition_variable mChanged;
    std::deque<std::packaged_task<void()>> mQueue;
    bool mStop = false;
    std::thread mThread;
};

struct Probe {
    std::thread::id ranOn;
    int runs = 0;
};

void* Record(void* raw) {
    auto* probe = static_cast<Probe*>(raw);
    probe->ranOn = std::this_thread::get_id();
    ++probe->runs;
    return nullptr;
}

void* Throw(void*) { throw std::runtime_error("failed on the main thread"); }

void* ServeFive(void*) {
    StandinMainThread::Serve(5);
    return nullptr;
}

class StandinMainThreadTest : public ::testing::Test {
protected:
    void TearDown() override {
        StandinMainThread::SetHook(nullptr);
        StandinMainThread::SetCurrentThreadAsMain();
    }
};

}  // namespace

TEST_F(StandinMainThreadTest, TheLoadingThreadIsMainUntilAnotherIsNamed) {
    EXPECT_TRUE(StandinMainThread::IsMainThread());
    // pthread_equal returns nonzero when both ids name the same thread.
    EXPECT_NE(pthread_equal(StandinMainThread::GetMainThread(), pthread_self()), 0);

    bool workerIsMain = true;
    std::thread([&] { workerIsMain = StandinMainThread::IsMainThread(); }).join();
    EXPECT_FALSE(workerIsMain);

    std::thread([&] {
        StandinMainThread::SetCurrentThreadAsMain();
        workerIsMain = StandinMainThread::IsMainThread();
    }).join();
    EXPECT_TRUE(workerIsMain);
    // Naming the worker main demoted the test thread; TearDown undoes this for later tests.
    EXPECT_FALSE(StandinMainThread::IsMainThread());
}

TEST_F(StandinMainThreadTest, InstalledHookCarriesCallsAndNullRestoresTheDefault) {
    auto hook = std::make_shared<OwnThreadHook>();
    StandinMainThread::SetHook(hook);
    // The test thread is not the hook's worker, so once the hook decides, the test thread is not
    // main.
    EXPECT_FALSE(StandinMainThread::IsMainThread());

    Probe probe;
    StandinMainThread::RunOnMainThread(Record, &probe);
    EXPECT_EQ(probe.runs, 1);
    EXPECT_EQ(probe.ranOn, hook->MainId());

    // The hook's main thread survives a throwing call and keeps serving.
    StandinMainThread::RunOnMainThread(Throw, nullptr);
    // Reaching this line means RunOnMainThread did not let the exception from Throw escape into
    // the test. The run count then shows the worker still serves calls.
    StandinMainThread::RunOnMainThread(Record, &probe);
    EXPECT_EQ(probe.runs, 2);

    // Serving is asked of the hook only on its main thread.
    StandinMainThread::Serve(5);
    // Serve(5) above ran on the test thread rather than the hook's main thread, so it never
    // reached the hook. Run through RunOnMainThread, it reaches the hook exactly once.
    EXPECT_EQ(hook->mServeCalls, 0);
    StandinMainThread::RunOnMainThread(ServeFive, nullptr);
    EXPECT_EQ(hook->mServeCalls, 1);

    // Removing the hook returns to the default mode, where this thread is main again and the call
    // runs in place on it.
    StandinMainThread::SetHook(nullptr);
    EXPECT_TRUE(StandinMainThread::IsMainThread());
    StandinMainThread::RunOnMainThread(Record, &probe);
    EXPECT_EQ(probe.runs, 3);
    EXPECT_EQ(probe.ranOn, std::this_thread::get_id());
}

TEST_F(StandinMainThreadTest, NullProcedureDoesNothing) {
    // Passes if a null procedure is ignored both on the main thread and when it comes from another
    // thread.
    StandinMainThread::RunOnMainThread(nullptr, nullptr);
    std::thread([] { StandinMainThread::RunOnMainThread(nullptr, nullptr); }).join();
}
