// The foundation's own signals: the allocator idler on signal 100, the low-memory signal 102 sent
// by the allocator's out-of-memory handler, and GBasicSignals.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "core/base/GException.h"
#include "core/memory/GAllocator.h"
#include "core/signals/GAllocatorIdler.h"
#include "core/signals/GBasicSignals.h"
#include "core/signals/GDelayedReceiver.h"
#include "core/signals/GEmptyMessage.h"
#include "core/signals/GReceiver.h"
#include "core/signals/GSignal.h"
#include "core/signals/GSignalBase.h"

namespace {

// The cases begin without an idler. The one the foundation installs (when an earlier case of the
// process started it) is removed meanwhile; a fresh one is put back afterwards, with the signals.
class GAllocatorIdlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        GSignalBase::Initialize();
        mHadIdler = GAllocatorIdler::GetInstance() != nullptr;
        GAllocatorIdler::SetInstance(nullptr);
    }
    // Signals stay finalized after a test unless an idler existed before it. In that case the
    // signals are initialized again and a new idler is installed.
    void TearDown() override {
        GAllocatorIdler::SetInstance(nullptr);
        GSignalBase::Finalize();
        if (mHadIdler) {
            GSignalBase::Initialize();
            GAllocatorIdler::SetInstance(new GAllocatorIdler);
        }
    }

private:
    bool mHadIdler = false;
};

// Our out-of-memory handler alone, with a full reserve.
void ReinstallAllocatorHandler() {
    GAllocator::Finalize();
    std::set_new_handler(nullptr);
    GAllocator::Initialize();
}

// Records each received id in order, then runs action. Tests use action to do work from inside a
// delivery.
class EmptyReceiver : public GReceiver<GEmptyMessage> {
public:
    void Receive(int id, const GEmptyMessage&) override {
        mIds.push_back(id);
        if (action)
            action();
    }
    std::vector<int> mIds;
    std::function<void()> action;
};

// Increments the caller's counter when destroyed, showing when SetInstance deletes it.
class WatchedIdler : public GAllocatorIdler {
public:
    explicit WatchedIdler(int* deleted) : mDeleted(deleted) {}
    ~WatchedIdler() override { ++*mDeleted; }

private:
    int* mDeleted;
};

TEST_F(GAllocatorIdlerTest, IdleTimeTrimsTheFreeLists) {
#ifdef GALLOCATOR_USE_HEAP
    GTEST_SKIP() << "the allocator's pools route to the heap in this build";
#else
    GAllocator* allocator = GAllocator::GetInstance();
    // Emptying the free lists first means the five 200-byte blocks freed below are the only ones
    // counted.
    allocator->ReleaseFreeLists(-1);
    std::vector<void*> blocks;
    for (int i = 0; i < 5; ++i)
        blocks.push_back(allocator->Alloc(200));
    for (void* block : blocks)
        allocator->Free(block, 200);
    ASSERT_EQ(allocator->CountFreeListBlocks(200), 5u);

    GBasicSignals::DevoteTimeToIdlers();
    EXPECT_EQ(allocator->CountFreeListBlocks(200), 5u) << "no idler installed yet";

    GAllocatorIdler::SetInstance(new GAllocatorIdler);
    // With an idler installed, the same idle-time call releases all five free blocks.
    GBasicSignals::DevoteTimeToIdlers();
    EXPECT_EQ(allocator->CountFreeListBlocks(200), 0u);
#endif
}

TEST_F(GAllocatorIdlerTest, SetInstanceDeletesThePreviousIdler) {
    int firstDeleted = 0, secondDeleted = 0;
    auto* first = new WatchedIdler(&firstDeleted);
    GAllocatorIdler::SetInstance(first);
    // Installing the current idler again does not delete it.
    GAllocatorIdler::SetInstance(first);
    EXPECT_EQ(firstDeleted, 0);
    EXPECT_EQ(GAllocatorIdler::GetInstance(), first);
    GAllocatorIdler::SetInstance(new WatchedIdler(&secondDeleted));
    EXPECT_EQ(firstDeleted, 1);

    GSignal<GEmptyMessage>* idle = GSignal<GEmptyMessage>::GetSignal(GBasicSignals::cIdleTime);
    // The installed idler is the idle-time signal's only receiver. Installing nullptr deletes it
    // and takes it off the signal.
    EXPECT_EQ(idle->GetReceiverCount(), 1);
    GAllocatorIdler::SetInstance(nullptr);
    EXPECT_EQ(secondDeleted, 1);
    EXPECT_EQ(GAllocatorIdler::GetInstance(), nullptr);
    EXPECT_EQ(idle->GetReceiverCount(), 0);
}

TEST_F(GAllocatorIdlerTest, TheOutOfMemoryHandlerSendsTheLowMemorySignal) {
    ReinstallAllocatorHandler();
    EmptyReceiver receiver;
    receiver.Subscribe(GBasicSignals::cLowMemory);
    // Another thread can take the allocator's mutex while the receiver runs: the handler does
    // not hold it.
    receiver.action = [] { std::thread([] { GAllocator::GetInstance()->SetMoreMemoryFree(true); }).join(); };
    // The handler sends the low-memory signal. The receiver marks more memory free from another
    // thread, and the handler then returns without throwing.
    EXPECT_NO_THROW(GAllocator::NewHandler());
    EXPECT_EQ(receiver.mIds, (std::vector<int>{GBasicSignals::cLowMemory}));

    // A receiver that frees nothing: the handler gives up.
    receiver.action = nullptr;
    // Nothing was freed this time, so the handler throws GMemoryException. The signal still
    // reached the receiver, which now holds a second id.
    EXPECT_THROW(GAllocator::NewHandler(), GMemoryException);
    EXPECT_EQ(receiver.mIds.size(), 2u);
    ReinstallAllocatorHandler();
}

TEST_F(GAllocatorIdlerTest, TheLowMemorySignalIsNotMadeNorSentDuringBookkeeping) {
    // With no receiver, sending does not create the low-memory signal, so the registry has no
    // entry for that number.
    GBasicSignals::SendLowMemory();
    EXPECT_EQ(GSignalBase::GetSignal(GBasicSignals::cLowMemory), nullptr);

    EmptyReceiver receiver;
    receiver.Subscribe(GBasicSignals::cLowMemory);
    {
        // Inside a BookkeepingScope the send is dropped even with a subscriber. The same call
        // delivers once the scope ends.
        GSignalBase::BookkeepingScope scope;
        GBasicSignals::SendLowMemory();
    }
    EXPECT_TRUE(receiver.mIds.empty());
    GBasicSignals::SendLowMemory();
    EXPECT_EQ(receiver.mIds.size(), 1u);
}

TEST_F(GAllocatorIdlerTest, FinalizeRemovesTheLowMemoryNotifier) {
    GSignalBase::Finalize();
    // SetLowMemoryNotifier returns the previous notifier, so passing nullptr reads it. After
    // Finalize there is none; after Initialize it is GBasicSignals::SendLowMemory.
    EXPECT_EQ(GAllocator::SetLowMemoryNotifier(nullptr), nullptr);
    GSignalBase::Initialize();
    EXPECT_EQ(GAllocator::SetLowMemoryNotifier(nullptr), &GBasicSignals::SendLowMemory);
    // Reading the notifier by setting nullptr also removed it, so Initialize is called once more
    // to install it again.
    GSignalBase::Initialize();
}

TEST_F(GAllocatorIdlerTest, BasicSignalsSendTheirNumbers) {
    EmptyReceiver receiver;
    for (int id : {GBasicSignals::cIdleTime, GBasicSignals::cRepeaterTime, GBasicSignals::cPreferencesChanged})
        receiver.Subscribe(id);
    GBasicSignals::DevoteTimeToIdlers();
    GBasicSignals::DevoteTimeToRepeaters();
    GBasicSignals::SendPreferencesChanged();
    // Delivery follows call order, and each id is the signal's own number: idle time 100, repeater
    // time 101, preferences changed 105.
    EXPECT_EQ(receiver.mIds, (std::vector<int>{100, 101, 105}));
}

TEST_F(GAllocatorIdlerTest, IdleTimeDeliversDelayedMessages) {
    // A delayed receiver gets nothing at send time. Its copy arrives when DevoteTimeToIdlers runs,
    // so idle time also delivers the delayed queue.
    class Later : public GDelayedReceiver<GEmptyMessage> {
    public:
        void Receive(int id, const GEmptyMessage&) override { mIds.push_back(id); }
        std::vector<int> mIds;
    } later;
    later.Subscribe(GBasicSignals::cPreferencesChanged);
    GBasicSignals::SendPreferencesChanged();
    EXPECT_TRUE(later.mIds.empty());
    GBasicSignals::DevoteTimeToIdlers();
    EXPECT_EQ(later.mIds, (std::vector<int>{GBasicSignals::cPreferencesChanged}));
}

} // namespace
