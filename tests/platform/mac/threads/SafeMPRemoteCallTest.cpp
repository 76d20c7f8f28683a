/*
 * Tests that SafeMPRemoteCall runs a procedure on the thread StandinMainThread marks as main. When
 * called on that thread, the procedure runs at once. When called from a worker, the worker blocks
 * until the main thread serves its queue through SafeMPSleep or ProcessPendingCalls. RemoteCaller
 * starts one worker per call and exposes atomic flags that the main thread polls, while Probe
 * records where and how often Record ran. SetUp passes a null hook and marks the test thread as
 * main before each test, so every check of ranOn compares against the test thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "core/base/GException.h"
#include "mac/threads/SafeMPRemoteCall.h"
#include "standin/StandinMainThread.h"

namespace {

// ranOn is overwritten by each run, so after several calls it holds only the thread of the last
// one.
struct Probe {
    std::thread::id ranOn;
    int runs = 0;  // touched on the main thread only
};

void* Record(void* raw) {
    auto* probe = static_cast<Probe*>(raw);
    probe->ranOn = std::this_thread::get_id();
    ++probe->runs;
    return probe;
}

void* Throw(void*) { throw GSimpleException(40202); }

// A worker that makes one remote call and says when it has started and returned.
class RemoteCaller {
public:
    // The thread starts inside the initializer list, and its lambda reads mCalling and mReturned,
    // so mThread must stay declared after them or it could touch unconstructed atomics.
    RemoteCaller(void* (*proc)(void*), void* param)
        : mThread([this, proc, param] {
              mCalling = true;
              SafeMPRemoteCall(proc, param);
              mReturned = true;
          }) {}
    // Joins only when Join was not already called, because joining a non-joinable std::thread
    // throws.
    ~RemoteCaller() {
        if (mThread.joinable())
            mThread.join();
    }

    bool Calling() const { return mCalling; }
    bool Returned() const { return mReturned; }
    void Join() { mThread.join(); }

private:
    std::atomic<bool> mCalling{false};
    std::atomic<bool> mReturned{false};
    std::thread mThread;
};

class SafeMPRemoteCallTest : public ::testing::Test {
protected:
    void SetUp() override {
        StandinMainThread::SetHook(nullptr);
        StandinMainThread::SetCurrentThreadAsMain();
    }
};

}  // namespace

TEST_F(SafeMPRemoteCallTest, OnTheMainThreadRunsAtOnce) {
    Probe probe;
    SafeMPRemoteCall(Record, &probe);
    EXPECT_EQ(probe.runs, 1);
    EXPECT_EQ(probe.ranOn, std::this_thread::get_id());
}

TEST_F(SafeMPRemoteCallTest, FromAWorkerRunsOnTheMainThreadWhileTheWorkerWaits) {
    Probe probe;
    RemoteCaller caller(Record, &probe);
    // Calling only shows the worker reached the call; the checks below still hold because this
    // thread serves nothing until it sleeps.
    while (!caller.Calling())
        std::this_thread::yield();
    // Nobody has served the queue yet, so the worker cannot have come back.
    EXPECT_FALSE(caller.Returned());
    EXPECT_EQ(probe.runs, 0);

    // Sleeping on the main thread is what lets the queued Record run here, which is why ranOn
    // equals this thread's id afterwards.
    while (!caller.Returned())
        SafeMPSleep(5);
    caller.Join();
    EXPECT_EQ(probe.runs, 1);
    EXPECT_EQ(probe.ranOn, std::this_thread::get_id());
}

TEST_F(SafeMPRemoteCallTest, ProcessPendingCallsServesTheQueue) {
    Probe probe;
    RemoteCaller caller(Record, &probe);
    while (!caller.Returned()) {
        StandinMainThread::ProcessPendingCalls();
        std::this_thread::yield();
    }
    caller.Join();
    EXPECT_EQ(probe.runs, 1);
    EXPECT_EQ(probe.ranOn, std::this_thread::get_id());
}

TEST_F(SafeMPRemoteCallTest, ExceptionFromTheProcedureStaysOnTheMainThread) {
    // On the main thread the procedure runs inline, and the test expects its exception not to
    // reach the caller.
    EXPECT_NO_THROW(SafeMPRemoteCall(Throw, nullptr));

    // A worker whose procedure throws must still return, or this loop would never end.
    RemoteCaller thrower(Throw, nullptr);
    while (!thrower.Returned())
        SafeMPSleep(5);
    thrower.Join();

    // The main thread goes on serving.
    Probe probe;
    RemoteCaller caller(Record, &probe);
    while (!caller.Returned())
        SafeMPSleep(5);
    caller.Join();
    EXPECT_EQ(probe.runs, 1);
}

// runs is a plain int, so reaching 4 * 50 = 200 relies on every Record running on the main thread
// one at a time.
TEST_F(SafeMPRemoteCallTest, ManyWorkersAllRunOnTheMainThread) {
    constexpr int cWorkers = 4;
    constexpr int cCallsEach = 50;
    Probe probe;
    std::atomic<int> finished{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < cWorkers; ++i) {
        workers.emplace_back([&] {
            for (int k = 0; k < cCallsEach; ++k)
                SafeMPRemoteCall(Record, &probe);
            ++finished;
        });
    }
    while (finished < cWorkers)
        SafeMPSleep(5);
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(probe.runs, cWorkers * cCallsEach);
    EXPECT_EQ(probe.ranOn, std::this_thread::get_id());
}

TEST_F(SafeMPRemoteCallTest, SleepOnTheMainThreadServesCallsMadeFromAProcedure) {
    // A procedure running on the main thread may itself sleep there and serve another worker.
    struct Nested {
        Probe inner;
        std::unique_ptr<RemoteCaller> second;
    } nested;
    // outer runs on the main thread for first and sleeps there until second's call is served; if
    // that sleep did not serve calls, first would never return.
    auto outer = [](void* raw) -> void* {
        auto* n = static_cast<Nested*>(raw);
        n->second = std::make_unique<RemoteCaller>(Record, &n->inner);
        while (!n->second->Returned())
            SafeMPSleep(5);
        return nullptr;
    };
    RemoteCaller first(outer, &nested);
    while (!first.Returned())
        SafeMPSleep(5);
    first.Join();
    // second is created inside outer, so it exists once first has returned.
    nested.second->Join();
    EXPECT_EQ(nested.inner.runs, 1);
    EXPECT_EQ(nested.inner.ranOn, std::this_thread::get_id());
}

TEST_F(SafeMPRemoteCallTest, SleepZeroReturns) {
    SafeMPSleep(0);  // main thread, nothing pending
    std::atomic<bool> returned{false};
    // A worker's SafeMPSleep(0) must return as well; join waits for it before the flag is checked.
    std::thread([&] {
        SafeMPSleep(0);
        returned = true;
    }).join();
    EXPECT_TRUE(returned);
}
