// The signal registry: one signal per number, payload types, replacement, the delayed queue and
// the consolidated notification, before and after Finalize.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/base/GException.h"
#include "core/signals/GConsolidatedReceiver.h"
#include "core/signals/GDelayedMessageBase.h"
#include "core/signals/GDelayedReceiver.h"
#include "core/signals/GReceiver.h"
#include "core/signals/GSignal.h"
#include "core/signals/GSignalBase.h"

namespace {

using Log = std::vector<std::string>;

// Each test gets a fresh registry. Tests that call Finalize themselves call Initialize again
// before TearDown.
class GSignalBaseTest : public ::testing::Test {
protected:
    void SetUp() override { GSignalBase::Initialize(); }
    void TearDown() override { GSignalBase::Finalize(); }
};

class Counter : public GReceiver<int> {
public:
    void Receive(int, const int&) override { ++mCalls; }
    std::atomic<int> mCalls{0};
};

// A delayed receiver: sends queue copies of the message, and SendDelayedSignals delivers them.
// Each message is logged, then action runs, so a test can send or finalize from inside a delivery.
class TextReceiver : public GDelayedReceiver<std::string> {
public:
    explicit TextReceiver(Log* log) : mLog(log) {}
    void Receive(int, const std::string& message) override {
        mLog->push_back(message);
        if (action)
            action(message);
    }
    std::function<void(const std::string&)> action;

private:
    Log* mLog;
};

// Logs its name each time a consolidated notification reaches it, so tests can check order and how
// many times it was notified.
class Notified : public GConsolidatedReceiver {
public:
    Notified(std::string name, Log* log) : mName(std::move(name)), mLog(log) {}
    void ReceiveConsolidated() override {
        mLog->push_back(mName);
        if (action)
            action();
    }
    std::function<void()> action;

private:
    std::string mName;
    Log* mLog;
};

// A message that only counts what happens to it.
class CountedMessage : public GDelayedMessageBase {
public:
    // Counts sends and deletions, so tests can tell whether a queued message was sent, dropped, or
    // both.
    CountedMessage(int* sent, int* deleted) : mSent(sent), mDeleted(deleted) {}
    ~CountedMessage() override { ++*mDeleted; }
    void Send() override { ++*mSent; }

private:
    int* mSent;
    int* mDeleted;
};

// A signal class of its own, to watch the registry delete it.
class WatchedSignal : public GSignalBase {
public:
    // Registers under the given number with an int payload, but is a different class from
    // GSignal<int>.
    WatchedSignal(int id, int* deleted) : GSignalBase(id, typeid(int)), mDeleted(deleted) {}
    ~WatchedSignal() override { ++*mDeleted; }

private:
    int* mDeleted;
};

TEST_F(GSignalBaseTest, ANumberHasOneSignal) {
    // GSignalBase::GetSignal only looks up and returns null for 200. GSignal<int>::GetSignal
    // creates the signal, and later calls of either kind return that same object.
    EXPECT_EQ(GSignalBase::GetSignal(200), nullptr);
    GSignal<int>* signal = GSignal<int>::GetSignal(200);
    ASSERT_NE(signal, nullptr);
    EXPECT_EQ(GSignal<int>::GetSignal(200), signal);
    EXPECT_EQ(GSignalBase::GetSignal(200), signal);
    EXPECT_EQ(signal->GetID(), 200);
    EXPECT_EQ(signal->GetPayloadType(), typeid(int));
}

TEST_F(GSignalBaseTest, ThreadsAskingForANewNumberTogetherGetOneSignal) {
    constexpr int cThreads = 8;
    for (int id = 300; id < 340; ++id) {
        // For each of 40 numbers, eight threads spin on go so they start together, then fetch the
        // signal and subscribe. All must see one pointer, the signal must hold eight receivers,
        // and one Send must call each receiver once. A signal made twice would lose subscriptions.
        std::atomic<bool> go{false};
        std::vector<GSignal<int>*> seen(cThreads);
        std::vector<Counter> counters(cThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < cThreads; ++t) {
            threads.emplace_back([&, t] {
                while (!go)
                    std::this_thread::yield();
                seen[t] = GSignal<int>::GetSignal(id);
                counters[t].Subscribe(id);
            });
        }
        go = true;
        for (std::thread& thread : threads)
            thread.join();
        GSignal<int>* signal = GSignal<int>::GetSignal(id);
        for (GSignal<int>* s : seen)
            ASSERT_EQ(s, signal) << "number " << id;
        ASSERT_EQ(signal->GetReceiverCount(), cThreads) << "number " << id;
        signal->Send(0);
        for (Counter& counter : counters)
            ASSERT_EQ(counter.mCalls, 1) << "number " << id;
    }
}

TEST_F(GSignalBaseTest, ANumberRegisteredWithAnotherPayloadIsRefused) {
    Counter counter;
    counter.Subscribe(210);
    try {
        // Number 210 already holds an int signal. Asking for a double one throws with
        // cPayloadMismatch, and FindSignal then returns null rather than creating one.
        GSignal<double>::GetSignal(210);
        FAIL() << "no exception";
    } catch (const GSimpleException& e) {
        EXPECT_EQ(e.GetExceptionID(), GSignalBase::cPayloadMismatch);
    }
    EXPECT_EQ(GSignal<double>::FindSignal(210), nullptr);

    class DoubleReceiver : public GReceiver<double> {
    public:
        void Receive(int, const double&) override { ++mCalls; }
        int mCalls = 0;
    } other;
    // Subscribing a double receiver is refused in the same way and leaves it unsubscribed.
    // UnSubscribe from a number it never joined does nothing visible.
    EXPECT_THROW(other.Subscribe(210), GSimpleException);
    EXPECT_FALSE(other.IsSubscribed(210));
    other.UnSubscribe(210);

    // The int signal is untouched.
    GSignal<int>* signal = GSignal<int>::GetSignal(210);
    EXPECT_EQ(signal->GetReceiverCount(), 1);
    signal->Send(1);
    EXPECT_EQ(counter.mCalls, 1);
    EXPECT_EQ(other.mCalls, 0);
}

TEST_F(GSignalBaseTest, AnotherSignalClassWithTheSamePayloadIsRefusedToo) {
    int deleted = 0;
    // The registry takes ownership of a registered signal and deletes it at Finalize. GSignal<int>
    // refuses 220 because the signal there is of another class, even though the payloads match.
    GSignalBase::RegisterSignal(new WatchedSignal(220, &deleted));
    EXPECT_THROW(GSignal<int>::GetSignal(220), GSimpleException);
    EXPECT_EQ(GSignal<int>::FindSignal(220), nullptr);
    GSignalBase::Finalize();
    EXPECT_EQ(deleted, 1);
    GSignalBase::Initialize();
}

TEST_F(GSignalBaseTest, RegisteringReplacesAndDeletesTheOldSignal) {
    int firstDeleted = 0, secondDeleted = 0;
    auto* first = new WatchedSignal(221, &firstDeleted);
    auto* second = new WatchedSignal(221, &secondDeleted);
    GSignalBase::RegisterSignal(first);
    // Registering the same signal again deletes nothing. Registering another signal under 221
    // deletes the first.
    GSignalBase::RegisterSignal(first);
    EXPECT_EQ(firstDeleted, 0);
    GSignalBase::RegisterSignal(second);
    EXPECT_EQ(firstDeleted, 1);
    EXPECT_EQ(GSignalBase::GetSignal(221), second);
    GSignalBase::Finalize();
    EXPECT_EQ(secondDeleted, 1);
    EXPECT_EQ(GSignalBase::GetSignal(221), nullptr);
    GSignalBase::Initialize();
}

TEST_F(GSignalBaseTest, DelayedReceiversGetCopiesAtTheNextDelivery) {
    Log log;
    TextReceiver delayed(&log);
    delayed.Subscribe(230);
    GSignal<std::string>* signal = GSignal<std::string>::GetSignal(230);
    // Delayed receivers are counted apart from direct ones.
    EXPECT_EQ(signal->GetDelayedReceiverCount(), 1);
    EXPECT_EQ(signal->GetReceiverCount(), 0);
    std::string text = "first";
    // Each send queues a copy taken at send time, so changing text afterwards does not change what
    // is delivered. The copies arrive in send order.
    signal->Send(text);
    text = "second";
    signal->Send(text);
    EXPECT_TRUE(log.empty());

    GSignalBase::SendDelayedSignals();
    EXPECT_EQ(log, (Log{"first", "second"}));
    // A delivery empties the queue, so the next one delivers nothing.
    GSignalBase::SendDelayedSignals();
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(GSignalBaseTest, AMessageQueuedDuringDeliveryWaitsForTheNextOne) {
    Log log;
    TextReceiver delayed(&log);
    delayed.Subscribe(231);
    // A message sent during a delivery waits for the next round. The first round logs only "ping";
    // "pong" comes in the second.
    delayed.action = [](const std::string& message) {
        if (message == "ping")
            GSignal<std::string>::GetSignal(231)->Send("pong");
    };
    GSignal<std::string>::GetSignal(231)->Send("ping");
    GSignalBase::SendDelayedSignals();
    EXPECT_EQ(log, (Log{"ping"}));
    GSignalBase::SendDelayedSignals();
    EXPECT_EQ(log, (Log{"ping", "pong"}));
}

TEST_F(GSignalBaseTest, ADelayedReceiverDestroyedBeforeDeliveryGetsNothing) {
    Log log;
    GSignal<std::string>* signal = GSignal<std::string>::GetSignal(232);
    {
        TextReceiver delayed(&log);
        delayed.Subscribe(232);
        // Destroying the receiver unsubscribes it, and its queued copy is never delivered.
        signal->Send("lost");
    }
    EXPECT_EQ(signal->GetDelayedReceiverCount(), 0);
    GSignalBase::SendDelayedSignals();
    EXPECT_TRUE(log.empty());
}

TEST_F(GSignalBaseTest, AfterFinalizeDelayedMessagesAreDroppedNotQueued) {
    int sent = 0, deleted = 0;
    // A true result means the queue took the message. The queue deletes it after sending it or
    // when dropping it.
    ASSERT_TRUE(GSignalBase::QueueDelayedSignal(new CountedMessage(&sent, &deleted)));
    GSignalBase::Finalize();
    // The queued message went with the queue, unsent.
    EXPECT_EQ(deleted, 1);
    // Once finalized, queueing returns false and deletes the message at once (deleted 2, sent 0).
    EXPECT_FALSE(GSignalBase::QueueDelayedSignal(new CountedMessage(&sent, &deleted)));
    EXPECT_EQ(deleted, 2);
    GSignalBase::SendDelayedSignals();
    EXPECT_EQ(sent, 0);

    // A signal made after Finalize sends to its delayed receivers' queue: nothing, no harm.
    Log log;
    TextReceiver delayed(&log);
    // Signal 233 is made while finalized. After Initialize the same subscription receives "again".
    delayed.Subscribe(233);
    GSignal<std::string>::GetSignal(233)->Send("nowhere");
    GSignalBase::SendDelayedSignals();
    EXPECT_TRUE(log.empty());

    GSignalBase::Initialize();
    GSignal<std::string>::GetSignal(233)->Send("again");
    GSignalBase::SendDelayedSignals();
    EXPECT_EQ(log, (Log{"again"}));
    // After Initialize, a queued message is sent once and then deleted: sent 1, deleted 3.
    ASSERT_TRUE(GSignalBase::QueueDelayedSignal(new CountedMessage(&sent, &deleted)));
    GSignalBase::SendDelayedSignals();
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(deleted, 3);
}

TEST_F(GSignalBaseTest, FinalizeDuringDeliveryLeavesTheRemainingMessagesSafe) {
    Log log;
    TextReceiver delayed(&log);
    delayed.Subscribe(234);
    // The receiver finalizes the registry while handling "one", with "two" still queued behind it.
    delayed.action = [](const std::string& message) {
        if (message == "one")
            GSignalBase::Finalize();
    };
    GSignal<std::string>* signal = GSignal<std::string>::GetSignal(234);
    signal->Send("one");
    signal->Send("two");
    GSignalBase::SendDelayedSignals();
    // The second message's signal left the registry: it reaches nobody, and is freed with it.
    EXPECT_EQ(log, (Log{"one"}));
    EXPECT_EQ(GSignalBase::GetSignal(234), nullptr);
    GSignalBase::Initialize();
}

TEST_F(GSignalBaseTest, ConsolidatedReceiversAreNotifiedOncePerDelivery) {
    Log log;
    Notified x("X", &log), y("Y", &log);
    GSignal<int>* s1 = GSignal<int>::GetSignal(240);
    GSignal<int>* s2 = GSignal<int>::GetSignal(241);
    // X joins both signals, and Y joins s2 twice. Y still gets one notification per delivery, but
    // the later steps show it needs two UnSubscribeConsolidated calls to stop.
    s1->SubscribeConsolidated(&x);
    s2->SubscribeConsolidated(&x);
    s2->SubscribeConsolidated(&y);
    s2->SubscribeConsolidated(&y);

    GSignalBase::SendDelayedSignals();
    EXPECT_TRUE(log.empty());

    // Three sends mark both signals pending. One delivery notifies X and Y once each, in
    // subscription order, even though X is on both signals and s2 was sent twice. Delivery then
    // clears the pending flag.
    s1->Send(1);
    s2->Send(1);
    s2->Send(2);
    EXPECT_TRUE(s1->IsConsolidatePending());
    GSignalBase::SendDelayedSignals();
    EXPECT_EQ(log, (Log{"X", "Y"}));
    EXPECT_FALSE(s1->IsConsolidatePending());

    log.clear();
    GSignalBase::SendDelayedSignals();
    EXPECT_TRUE(log.empty());

    // Only s1 was sent, so only X, its single consolidated receiver, is notified.
    s1->Send(1);
    GSignalBase::SendDelayedSignals();
    EXPECT_EQ(log, (Log{"X"}));

    log.clear();
    // One call removes one of Y's two subscriptions, so Y is still notified.
    s2->UnSubscribeConsolidated(&y);
    s2->Send(1);
    GSignalBase::SendDelayedSignals();
    EXPECT_EQ(log, (Log{"X", "Y"}));

    log.clear();
    s2->UnSubscribeConsolidated(&y);
    // With both of Y's subscriptions and X's removed, s2 reaches nobody. X stays subscribed to s1
    // only.
    s2->UnSubscribeConsolidated(&x);
    s2->Send(1);
    GSignalBase::SendDelayedSignals();
    EXPECT_TRUE(log.empty());
}

TEST_F(GSignalBaseTest, AConsolidatedReceiverMayGoAwayWhileSubscribed) {
    Log log;
    auto x = std::make_unique<Notified>("X", &log);
    auto y = std::make_unique<Notified>("Y", &log);
    Notified z("Z", &log);
    GSignal<int>* signal = GSignal<int>::GetSignal(242);
    signal->SubscribeConsolidated(x.get());
    signal->SubscribeConsolidated(y.get());
    signal->SubscribeConsolidated(&z);

    // X's destruction takes it out while subscribed, so the next delivery reaches only Y and Z.
    x.reset();
    signal->Send(1);
    GSignalBase::SendDelayedSignals();
    EXPECT_EQ(log, (Log{"Y", "Z"}));

    // Y deletes itself, then Z is still reached; a receiver deleted ahead of its turn is skipped.
    log.clear();
    // W joins after Z, so its turn comes last. By then Y's action has deleted it.
    auto w = std::make_unique<Notified>("W", &log);
    signal->SubscribeConsolidated(w.get());
    y->action = [&y, &w] {
        // Read the captures before Y, which owns this closure, is gone.
        std::unique_ptr<Notified>& self = y;
        w.reset();
        self.reset();
    };
    signal->Send(1);
    GSignalBase::SendDelayedSignals();
    EXPECT_EQ(log, (Log{"Y", "Z"}));
}

TEST_F(GSignalBaseTest, FinalizeEndsConsolidatedSubscriptions) {
    Log log;
    Notified x("X", &log);
    GSignal<int>::GetSignal(243)->SubscribeConsolidated(&x);
    // Finalize drops X's subscription together with signal 243. The signal made after Initialize
    // has no consolidated receivers.
    GSignalBase::Finalize();
    GSignalBase::Initialize();
    GSignal<int>::GetSignal(243)->Send(1);
    GSignalBase::SendDelayedSignals();
    EXPECT_TRUE(log.empty());
}

} // namespace
