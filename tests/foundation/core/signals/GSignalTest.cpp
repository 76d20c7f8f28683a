// Sending on a signal: delivery order, edits of the receiver list during a walk, receivers that
// go away, exceptions from receivers.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/signals/GReceiver.h"
#include "core/signals/GSignal.h"
#include "core/signals/GSignalBase.h"

namespace {

using Log = std::vector<std::string>;

// Writes its name to a log and runs an optional action on each message.
class Probe : public GReceiver<int> {
public:
    // The log is only pointed to, not owned: every Probe here gets a Log that lives at least as
    // long as the Probe.
    Probe(std::string name, Log* log) : mName(std::move(name)), mLog(log) {}

    // Writes to the log and records the id and message before the action runs, so an action that
    // unsubscribes or deletes still leaves its call in the log, and it can read the current
    // message through mLastMessage.
    void Receive(int id, const int& message) override {
        mLog->push_back(mName);
        mLastID = id;
        mLastMessage = message;
        // Nothing in Receive runs after the action, which lets an action destroy this Probe
        // (BDeletesItself) or send again.
        if (mAction)
            mAction(*this);
    }

    // Empty unless a test sets it; an empty function means the Probe only logs.
    std::function<void(Probe&)> mAction;
    // Both stay 0 until the first delivery.
    int mLastID = 0;
    int mLastMessage = 0;

private:
    std::string mName;
    Log* mLog;
};

// Each test begins with Initialize and ends with Finalize, so a signal number used in two tests
// (24 here) starts with no receivers in each.
class GSignalTest : public ::testing::Test {
protected:
    void SetUp() override { GSignalBase::Initialize(); }
    void TearDown() override { GSignalBase::Finalize(); }
};

TEST_F(GSignalTest, ReceiversGetTheNumberAndTheMessageInSubscriptionOrder) {
    Log log;
    // Subscribed in the order B, A, C rather than name order, so the log can show that delivery
    // follows subscription order.
    Probe a("A", &log), b("B", &log), c("C", &log);
    b.Subscribe(10);
    a.Subscribe(10);
    c.Subscribe(10);
    GSignal<int>::GetSignal(10)->Send(42);
    EXPECT_EQ(log, (Log{"B", "A", "C"}));
    EXPECT_EQ(a.mLastID, 10);
    EXPECT_EQ(a.mLastMessage, 42);
}

// Receivers A, B, C are subscribed in this order; one of them changes the list during the first
// Send. The second Send shows what the change left behind.
struct WalkEdit {
    // Becomes the test name suffix through the name generator of the instantiation, so it must be
    // unique and a valid identifier.
    const char* name;
    // Key in the cast map of the probe whose first call runs the edit.
    const char* actor;
    // Gets the map so that it can unsubscribe, delete or add probes, and gets the log so that a
    // new probe writes where the others do.
    std::function<void(std::map<std::string, std::unique_ptr<Probe>>&, Log&)> edit;
    Log firstSend;
    Log secondSend;
};

class GSignalWalkTest : public GSignalTest, public ::testing::WithParamInterface<WalkEdit> {};

constexpr int cWalkSignal = 11;

TEST_P(GSignalWalkTest, EditsDuringTheWalk) {
    const WalkEdit& param = GetParam();
    Log log;
    std::map<std::string, std::unique_ptr<Probe>> cast;
    for (const char* name : {"A", "B", "C"}) {
        cast[name] = std::make_unique<Probe>(name, &log);
        cast[name]->Subscribe(cWalkSignal);
    }
    // The edit runs only once, even when the actor is called again in the same Send: in
    // CSubscribesItselfAgain, C's second call in the first Send finds done set and does nothing.
    bool done = false;
    cast[param.actor]->mAction = [&](Probe&) {
        if (done)
            return;
        done = true;
        // This may destroy the actor itself (BDeletesItself), because the Probes live in the map
        // as unique_ptrs.
        param.edit(cast, log);
    };
    GSignal<int>* signal = GSignal<int>::GetSignal(cWalkSignal);
    signal->Send(1);
    EXPECT_EQ(log, param.firstSend);
    log.clear();
    signal->Send(2);
    EXPECT_EQ(log, param.secondSend);
}

// Erasing the unique_ptr destroys the Probe while it is still subscribed. Probe has no destructor
// of its own, so leaving the signal is left to its GReceiver part.
void Delete(std::map<std::string, std::unique_ptr<Probe>>& cast, const std::string& name) { cast.erase(name); }

// The expected logs show the rules of a walk. A receiver removed before its turn is skipped in the
// same Send. Removing one that was already served only shows in the next Send. Entries added
// during a walk, such as D, the moved B or C's second entry, are reached in the same Send.
INSTANTIATE_TEST_SUITE_P(
    Cases, GSignalWalkTest,
    ::testing::Values(
        WalkEdit{"AUnsubscribesB", "A", [](auto& cast, Log&) { cast["B"]->UnSubscribe(cWalkSignal); },
                 {"A", "C"}, {"A", "C"}},
        WalkEdit{"AUnsubscribesItself", "A", [](auto& cast, Log&) { cast["A"]->UnSubscribe(cWalkSignal); },
                 {"A", "B", "C"}, {"B", "C"}},
        WalkEdit{"BUnsubscribesAWhoWasServed", "B", [](auto& cast, Log&) { cast["A"]->UnSubscribe(cWalkSignal); },
                 {"A", "B", "C"}, {"B", "C"}},
        WalkEdit{"BUnsubscribesItselfAndC", "B",
                 [](auto& cast, Log&) {
                     // B leaves after its own call and C before its turn, so the first Send stops
                     // after B and the second reaches only A.
                     cast["B"]->UnSubscribe(cWalkSignal);
                     cast["C"]->UnSubscribe(cWalkSignal);
                 },
                 {"A", "B"}, {"A"}},
        WalkEdit{"ASubscribesANewcomer", "A",
                 [](auto& cast, Log& log) {
                     cast["D"] = std::make_unique<Probe>("D", &log);
                     cast["D"]->Subscribe(cWalkSignal);
                 },
                 {"A", "B", "C", "D"}, {"A", "B", "C", "D"}},
        WalkEdit{"AMovesBToTheEnd", "A",
                 [](auto& cast, Log&) {
                     // Leaving and subscribing again puts B's entry at the end, behind C, and B is
                     // then reached a second time.
                     cast["B"]->UnSubscribe(cWalkSignal);
                     cast["B"]->Subscribe(cWalkSignal);
                 },
                 {"A", "C", "B"}, {"A", "C", "B"}},
        WalkEdit{"CSubscribesItselfAgain", "C", [](auto& cast, Log&) { cast["C"]->Subscribe(cWalkSignal); },
                 {"A", "B", "C", "C"}, {"A", "B", "C", "C"}},
        WalkEdit{"ADeletesB", "A", [](auto& cast, Log&) { Delete(cast, "B"); }, {"A", "C"}, {"A", "C"}},
        WalkEdit{"BDeletesItself", "B", [](auto& cast, Log&) { Delete(cast, "B"); }, {"A", "B", "C"}, {"A", "C"}},
        WalkEdit{"CDeletesA", "C", [](auto& cast, Log&) { Delete(cast, "A"); }, {"A", "B", "C"}, {"B", "C"}}),
    [](const ::testing::TestParamInfo<WalkEdit>& info) { return std::string(info.param.name); });

// A removal inside a nested Send is closed up only when the outer walk ends: the outer walk
// neither skips the receiver after the removed one nor calls it twice.
TEST_F(GSignalTest, ARemovalInsideANestedSendKeepsTheOuterWalkInStep) {
    Log log;
    Probe a("A", &log), b("B", &log), c("C", &log);
    for (Probe* probe : {&a, &b, &c})
        probe->Subscribe(22);
    GSignal<int>* signal = GSignal<int>::GetSignal(22);
    // Only message 1 sends again, so the inner walk's call to A does not recurse.
    a.mAction = [signal](Probe& self) {
        if (self.mLastMessage == 1)
            signal->Send(2);
    };
    // -1 shows that B's action never ran.
    int countInside = -1;
    b.mAction = [&](Probe& self) {
        if (self.mLastMessage == 2) {
            self.UnSubscribe(22);
            // Read while both walks are still running: the count already leaves B out even though
            // its entry is closed up later.
            countInside = signal->GetReceiverCount();
        }
    };
    signal->Send(1);
    // Trace: outer A gets 1 and sends 2, the inner walk calls A, then B (which leaves), then C.
    // The outer walk then goes on from B's old place straight to C.
    EXPECT_EQ(log, (Log{"A", "A", "B", "C", "C"}));
    EXPECT_EQ(countInside, 2);
    log.clear();
    signal->Send(3);
    EXPECT_EQ(log, (Log{"A", "C"}));
    EXPECT_EQ(signal->GetReceiverCount(), 2);
}

// Only the entry being served goes, also when an outer walk stands on the same receiver.
TEST_F(GSignalTest, AReceiverLeavingInsideANestedSendEndsTheInnerSubscription) {
    Log log;
    Probe a("A", &log), b("B", &log);
    a.Subscribe(23);
    b.Subscribe(23);
    // The list is A, B, A: one Probe with two entries.
    a.Subscribe(23);
    GSignal<int>* signal = GSignal<int>::GetSignal(23);
    int calls = 0;
    a.mAction = [&](Probe& self) {
        ++calls;
        if (calls == 1)
            signal->Send(2);
        else if (calls == 3)
            self.UnSubscribe(23);
    };
    // Outer A (index 0) sends again: inner A (index 0), B, inner A (index 2) leaves; the outer
    // walk goes on with B and does not meet the second A any more.
    signal->Send(1);
    EXPECT_EQ(log, (Log{"A", "A", "B", "A", "B"}));
    log.clear();
    signal->Send(3);
    // calls is now above 3, so A does nothing, and the single A entry left is called.
    EXPECT_EQ(log, (Log{"A", "B"}));
}

// Three walks deep, the receiver taken out is found where the outermost walk stands, not at its
// first entry.
TEST_F(GSignalTest, ARemovalFindsTheEntryOfAWalkTwoLevelsOut) {
    Log log;
    Probe a("A", &log), b("B", &log), c("C", &log);
    a.Subscribe(24);
    b.Subscribe(24);
    a.Subscribe(24);
    c.Subscribe(24);
    GSignal<int>* signal = GSignal<int>::GetSignal(24);
    // Counts A's deliveries of message 1, so that only A's second entry sends again.
    int firstMessages = 0;
    a.mAction = [&](Probe& self) {
        if (self.mLastMessage == 1 && ++firstMessages == 2)
            signal->Send(2);
    };
    b.mAction = [signal](Probe& self) {
        if (self.mLastMessage == 2)
            signal->Send(3);
    };
    c.mAction = [&a](Probe& self) {
        if (self.mLastMessage == 3)
            a.UnSubscribe(24);
    };
    // The outer walk stands on A's second entry, the middle one on B, the inner one on C.
    signal->Send(1);
    // Trace: A, B and A's second entry get 1, and the second entry sends 2. The middle walk calls
    // A and B, and B sends 3. The inner walk calls A, B, A and C, and C removes A's entry at index
    // 2. The middle walk then reaches C, and so does the outer one.
    EXPECT_EQ(log, (Log{"A", "B", "A", "A", "B", "A", "B", "A", "C", "C", "C"}));
    log.clear();
    signal->Send(4);
    // One A entry is left, at the front.
    EXPECT_EQ(log, (Log{"A", "B", "C"}));
}

TEST_F(GSignalTest, ASubscriptionCountsAsOftenAsItWasMade) {
    Log log;
    Probe a("A", &log);
    a.Subscribe(12);
    a.Subscribe(12);
    // Two subscriptions by the same receiver are two entries, and it is called once for each.
    EXPECT_EQ(a.CountSubscriptions(12), 2);
    GSignal<int>* signal = GSignal<int>::GetSignal(12);
    signal->Send(1);
    EXPECT_EQ(log, (Log{"A", "A"}));

    a.UnSubscribe(12);
    log.clear();
    signal->Send(2);
    EXPECT_EQ(log, (Log{"A"}));
    EXPECT_EQ(a.CountSubscriptions(12), 1);

    a.UnSubscribe(12);
    // A third UnSubscribe with no entry left is expected to pass without an exception.
    a.UnSubscribe(12);
    EXPECT_FALSE(a.IsSubscribed(12));
    // GetReceiverCount counts entries, and none is left.
    EXPECT_EQ(signal->GetReceiverCount(), 0);
}

TEST_F(GSignalTest, AReceiverServedTwiceThatUnsubscribesOnceIsNotCalledAgain) {
    Log log;
    Probe a("A", &log), b("B", &log);
    a.Subscribe(13);
    b.Subscribe(13);
    a.Subscribe(13);
    int calls = 0;
    a.mAction = [&](Probe& self) {
        // The second call comes from A's second entry, and only that entry goes. calls keeps
        // counting across Sends, so the second Send does not remove anything.
        if (++calls == 2)
            self.UnSubscribe(13);
    };
    GSignal<int>::GetSignal(13)->Send(1);
    EXPECT_EQ(log, (Log{"A", "B", "A"}));
    log.clear();
    GSignal<int>::GetSignal(13)->Send(2);
    EXPECT_EQ(log, (Log{"A", "B"}));
}

TEST_F(GSignalTest, AReceiverDestroyedWhileSubscribedIsGone) {
    Log log;
    Probe a("A", &log);
    {
        Probe b("B", &log);
        b.Subscribe(14);
        b.Subscribe(15);
        a.Subscribe(14);
    }
    GSignal<int>::GetSignal(14)->Send(1);
    GSignal<int>::GetSignal(15)->Send(1);
    // B got neither message: its destruction ended both of its subscriptions.
    EXPECT_EQ(log, (Log{"A"}));
    EXPECT_EQ(GSignal<int>::GetSignal(14)->GetReceiverCount(), 1);
    EXPECT_EQ(GSignal<int>::GetSignal(15)->GetReceiverCount(), 0);
}

TEST_F(GSignalTest, ReceiversMaySendOnTheSameSignal) {
    Log log;
    Probe a("A", &log), b("B", &log);
    a.Subscribe(16);
    b.Subscribe(16);
    a.mAction = [](Probe& self) {
        if (self.mLastMessage < 2)
            GSignal<int>::GetSignal(16)->Send(self.mLastMessage + 1);
    };
    GSignal<int>::GetSignal(16)->Send(0);
    // Trace: Send(0) calls A, which sends 1. That calls A, which sends 2, which calls A and then
    // B. Control returns and B gets 1, then 0. Each nested walk finishes before the outer one goes
    // on.
    EXPECT_EQ(log, (Log{"A", "A", "A", "B", "B", "B"}));
}

TEST_F(GSignalTest, AnExceptionFromAReceiverLeavesSendAndTheSignalUsable) {
    Log log;
    Probe a("A", &log), b("B", &log);
    a.Subscribe(17);
    b.Subscribe(17);
    a.mAction = [](Probe& self) {
        if (self.mLastMessage == 1)
            throw std::runtime_error("refused");
    };
    GSignal<int>* signal = GSignal<int>::GetSignal(17);
    // The exception leaves Send, and B is not reached.
    EXPECT_THROW(signal->Send(1), std::runtime_error);
    EXPECT_EQ(log, (Log{"A"}));

    // The signal's mutex was released: another thread can subscribe and send.
    Probe c("C", &log);
    std::thread other([&] {
        c.Subscribe(17);
        signal->Send(2);
    });
    other.join();
    // Message 2 does not throw, so A, B and the newly subscribed C each log once.
    EXPECT_EQ(log, (Log{"A", "A", "B", "C"}));
}

TEST_F(GSignalTest, FinalizeInsideReceiveEndsTheWalkAndTheSignal) {
    Log log;
    Probe a("A", &log), b("B", &log);
    a.Subscribe(18);
    b.Subscribe(18);
    // The action ignores the Probe and ends the whole signal system from inside the walk.
    a.mAction = [](Probe&) { GSignalBase::Finalize(); };
    GSignal<int>::GetSignal(18)->Send(1);
    // B is not called after Finalize.
    EXPECT_EQ(log, (Log{"A"}));
    // GSignalBase::GetSignal is expected to return null for a number that has no signal after
    // Finalize.
    EXPECT_EQ(GSignalBase::GetSignal(18), nullptr);
    // Initialize again so that TearDown's Finalize follows an Initialize, as it does in every
    // other test.
    GSignalBase::Initialize();
}

// The signal goes when the outer Send ends, not when the inner one does.
TEST_F(GSignalTest, FinalizeInsideANestedSendEndsBothWalks) {
    Log log;
    Probe a("A", &log), b("B", &log);
    a.Subscribe(24);
    b.Subscribe(24);
    GSignal<int>* signal = GSignal<int>::GetSignal(24);
    a.mAction = [signal](Probe& self) {
        if (self.mLastMessage == 1)
            signal->Send(2);
    };
    b.mAction = [](Probe& self) {
        if (self.mLastMessage == 2)
            GSignalBase::Finalize();
    };
    signal->Send(1);
    // After Finalize in the inner walk, the outer walk does not go on to B.
    EXPECT_EQ(log, (Log{"A", "A", "B"}));
    EXPECT_EQ(GSignalBase::GetSignal(24), nullptr);
    GSignalBase::Initialize();
}

TEST_F(GSignalTest, FinalizeOnAnotherThreadWaitsForARunningSend) {
    Log log;
    Probe a("A", &log);
    std::atomic<bool> entered{false};
    std::atomic<bool> finalizing{false};
    // Keeps Send busy on the sender thread until the main thread is about to finalize.
    a.mAction = [&](Probe&) {
        entered = true;
        while (!finalizing)
            std::this_thread::yield();
    };
    a.Subscribe(19);
    GSignal<int>* signal = GSignal<int>::GetSignal(19);
    std::thread sender([&] { signal->Send(1); });
    while (!entered)
        std::this_thread::yield();
    // Set before Finalize is called: if Finalize waits for the running Send, the receiver must
    // already be free to return, or the two threads would wait on each other.
    finalizing = true;
    GSignalBase::Finalize();
    sender.join();
    EXPECT_EQ(log, (Log{"A"}));
    EXPECT_EQ(GSignalBase::GetSignal(19), nullptr);
    GSignalBase::Initialize();
}

TEST_F(GSignalTest, AReceiverThatOutlivesFinalizeLeavesWithoutMakingSignals) {
    Log log;
    {
        Probe a("A", &log);
        a.Subscribe(20);
        GSignalBase::Finalize();
        // After Finalize these calls must not bring signals 20 or 21 back, as the null checks
        // below show. The second Finalize and the Probe's destruction run with no signals present.
        a.UnSubscribe(20);
        a.Subscribe(21);
        GSignalBase::Finalize();
    }
    EXPECT_EQ(GSignalBase::GetSignal(20), nullptr);
    EXPECT_EQ(GSignalBase::GetSignal(21), nullptr);
    GSignalBase::Initialize();
}

} // namespace
