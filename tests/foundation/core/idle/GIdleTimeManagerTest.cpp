#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/idle/GIdleTimeManager.h"
#include "core/signals/GBasicSignals.h"
#include "core/signals/GSignalBase.h"

namespace {

// The manager's clock in these tests: time passes only when a test or a client says so.
double sNow = 0;
double Now() { return sNow; }

// Records its calls in a shared log; works as long as slices remain, each taking `cost` seconds
// (a pass serves clients until its slice is used, so every call takes some time).
class Client : public GIdleTimeClient {
public:
    Client(std::string name, std::vector<std::string>& log, int slices = -1, double cost = 0.01)
        : mName(std::move(name)), mLog(log), mSlices(slices), mCost(cost) {}
    bool DoIdleTime() override {
        mLog.push_back(mName);
        sNow += mCost;
        if (mDuring)
            mDuring();
        return mSlices < 0 || --mSlices > 0;
    }
    std::function<void()> mDuring;

private:
    std::string mName;
    std::vector<std::string>& mLog;
    int mSlices;
    double mCost;
};

void WaitPass() { sNow += GIdleTimeManager::cPassInterval + 0.02; }

class GIdleTimeManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        sNow = 1000;
        GIdleTimeManager::SetClock(&Now);
        GSignalBase::Initialize();
        GIdleTimeManager::Initialize();
        mManager = GIdleTimeManager::GetInstance();
    }
    void TearDown() override {
        GIdleTimeManager::Finalize();
        GSignalBase::Finalize();
        GIdleTimeManager::SetClock(nullptr);
    }
    GIdleTimeManager* mManager = nullptr;
    std::vector<std::string> mLog;
};

}  // namespace

TEST_F(GIdleTimeManagerTest, ListensOnlyWhileItHasClients) {
    EXPECT_FALSE(mManager->IsListening());
    Client a("a", mLog);
    mManager->RegisterClient(&a);
    mManager->RegisterClient(&a);  // one entry only
    EXPECT_EQ(mManager->CountClients(), 1);
    EXPECT_TRUE(mManager->IsListening());
    EXPECT_TRUE(mManager->NeedsNextRun());
    mManager->UnRegisterClient(&a);
    EXPECT_FALSE(mManager->IsListening());
    EXPECT_FALSE(mManager->NeedsNextRun());
    mManager->UnRegisterClient(&a);  // not registered: nothing
}

TEST_F(GIdleTimeManagerTest, FirstPassComesAQuarterSecondAfterRegistration) {
    Client a("a", mLog);
    mManager->RegisterClient(&a);
    GBasicSignals::DevoteTimeToRepeaters();
    EXPECT_TRUE(mLog.empty());
    WaitPass();
    GBasicSignals::DevoteTimeToRepeaters();
    ASSERT_FALSE(mLog.empty());
    // Two signals 0.1 s apart: the second comes too early.
    const size_t served = mLog.size();
    sNow += 0.1;
    GBasicSignals::DevoteTimeToRepeaters();
    EXPECT_EQ(mLog.size(), served);
    WaitPass();
    GBasicSignals::DevoteTimeToRepeaters();
    EXPECT_GT(mLog.size(), served);
    mManager->UnRegisterClient(&a);
}

TEST_F(GIdleTimeManagerTest, PassStopsOnceTheSliceIsUsed) {
    // Four clients of 20 ms each: the third call starts at 0.04 s, inside the slice of 50 ms, and
    // ends it; the fourth waits for the next pass, where it comes first.
    const double cost = 0.02;
    Client a("a", mLog, -1, cost), b("b", mLog, -1, cost), c("c", mLog, -1, cost), d("d", mLog, -1, cost);
    for (Client* client : {&a, &b, &c, &d})
        mManager->RegisterClient(client);
    WaitPass();
    GBasicSignals::DevoteTimeToRepeaters();
    EXPECT_EQ(mLog, (std::vector<std::string>{"b", "c", "d"}));
    WaitPass();
    GBasicSignals::DevoteTimeToRepeaters();
    EXPECT_EQ(mLog, (std::vector<std::string>{"b", "c", "d", "a", "b", "c"}));
    for (Client* client : {&a, &b, &c, &d})
        mManager->UnRegisterClient(client);
}

TEST_F(GIdleTimeManagerTest, SlowClientHasThePassToItself) {
    // A client that takes longer than the slice is served, and nobody after it in that pass.
    Client a("a", mLog), slow("slow", mLog, -1, GIdleTimeManager::cSliceLength * 2);
    mManager->RegisterClient(&a);
    mManager->RegisterClient(&slow);
    WaitPass();
    GBasicSignals::DevoteTimeToRepeaters();
    EXPECT_EQ(mLog, (std::vector<std::string>{"slow"}));
    mManager->UnRegisterClient(&a);
    mManager->UnRegisterClient(&slow);
}

TEST_F(GIdleTimeManagerTest, ExecuteRotatesThroughTheClients) {
    Client a("a", mLog), b("b", mLog), c("c", mLog);
    for (Client* client : {&a, &b, &c})
        mManager->RegisterClient(client);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(mManager->Execute());
    EXPECT_EQ(mLog, (std::vector<std::string>{"b", "c", "a", "b", "c", "a"}));
    for (Client* client : {&a, &b, &c})
        mManager->UnRegisterClient(client);
}

TEST_F(GIdleTimeManagerTest, FinishedClientLeavesAndTheLastOneEndsTheSubscription) {
    Client a("a", mLog, 1), b("b", mLog, 2);
    mManager->RegisterClient(&a);
    mManager->RegisterClient(&b);
    EXPECT_TRUE(mManager->Execute());   // b: one slice left
    EXPECT_TRUE(mManager->Execute());   // a: done, leaves
    EXPECT_FALSE(mManager->Execute());  // b: done, leaves
    EXPECT_EQ(mLog, (std::vector<std::string>{"b", "a", "b"}));
    EXPECT_FALSE(mManager->IsListening());
    EXPECT_FALSE(mManager->Execute());  // no client: nothing served
    EXPECT_EQ(mLog.size(), 3u);
}

TEST_F(GIdleTimeManagerTest, ClientMayChangeTheTableInsideItsSlice) {
    Client a("a", mLog), b("b", mLog), c("c", mLog), late("late", mLog);
    for (Client* client : {&a, &b, &c})
        mManager->RegisterClient(client);
    // b removes a (before it in the table) and itself, then adds another client.
    b.mDuring = [&] {
        mManager->UnRegisterClient(&a);
        mManager->UnRegisterClient(&b);
        mManager->RegisterClient(&late);
    };
    mManager->Execute();  // b
    b.mDuring = nullptr;
    mManager->Execute();
    mManager->Execute();
    mManager->Execute();
    EXPECT_EQ(mLog, (std::vector<std::string>{"b", "c", "late", "c"}));
    mManager->UnRegisterClient(&c);
    mManager->UnRegisterClient(&late);
}

TEST_F(GIdleTimeManagerTest, ExecutingOnlyWhileServingFromTheSignal) {
    Client a("a", mLog);
    bool executingInside = false;
    a.mDuring = [&] { executingInside = mManager->IsExecuting(); };
    mManager->RegisterClient(&a);
    WaitPass();
    GBasicSignals::DevoteTimeToRepeaters();
    EXPECT_TRUE(executingInside);
    EXPECT_FALSE(mManager->IsExecuting());
    mManager->UnRegisterClient(&a);
}

TEST_F(GIdleTimeManagerTest, OtherSignalsAreIgnored) {
    Client a("a", mLog);
    mManager->RegisterClient(&a);
    WaitPass();
    GBasicSignals::DevoteTimeToIdlers();
    EXPECT_TRUE(mLog.empty());
    mManager->UnRegisterClient(&a);
}

TEST_F(GIdleTimeManagerTest, SliceThatEndsTheManagerStopsTheWalk) {
    // The last stop of the framework inside a slice deletes the manager under its own walk.
    Client a("a", mLog), b("b", mLog);
    b.mDuring = [] { GIdleTimeManager::Finalize(); };
    mManager->RegisterClient(&a);
    mManager->RegisterClient(&b);
    WaitPass();
    GBasicSignals::DevoteTimeToRepeaters();
    EXPECT_EQ(mLog, (std::vector<std::string>{"b"}));
    EXPECT_EQ(GIdleTimeManager::GetInstance(), nullptr);
    GBasicSignals::DevoteTimeToRepeaters();  // nobody listens any more
    EXPECT_EQ(mLog.size(), 1u);

    GIdleTimeManager::Initialize();
    GIdleTimeManager* manager = GIdleTimeManager::GetInstance();
    a.mDuring = [] { GIdleTimeManager::Finalize(); };
    manager->RegisterClient(&a);
    EXPECT_FALSE(manager->Execute());
    EXPECT_EQ(GIdleTimeManager::GetInstance(), nullptr);
}
