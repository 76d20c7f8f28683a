// Subjects and observers: priority order, re-attaching, changes during Notify, and what each side
// holds after the other goes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/base/GException.h"
#include "core/signals/GObserverT.h"
#include "core/signals/GSubjectT.h"

namespace {

using Log = std::vector<std::string>;

// GObserverT<> with its default template arguments. It logs its name, and its destruction can be
// seen through an optional flag.
class Watcher : public GObserverT<> {
public:
    // deleted may be null, and then nobody is told of the destruction.
    Watcher(std::string name, Log* log, bool* deleted = nullptr)
        : mName(std::move(name)), mLog(log), mDeleted(deleted) {}
    // This lets AdoptedObserversGoWithTheSubject see that the subject deleted its adopted
    // watchers.
    ~Watcher() override {
        if (mDeleted != nullptr)
            *mDeleted = true;
    }

    // The action runs last, so it may delete this watcher or the subject without Update touching
    // members afterwards.
    void Update(GSubjectT<>* subject) override {
        mLog->push_back(mName);
        mLastSubject = subject;
        if (mAction)
            mAction();
    }

    std::function<void()> mAction;
    GSubjectT<>* mLastSubject = nullptr;

private:
    std::string mName;
    Log* mLog;
    bool* mDeleted;
};

// Keeps the message instead of falling back to Update(subject).
class MessageWatcher : public GObserverT<> {
public:
    using GObserverT<>::Update;
    void Update(GSubjectT<>*, int message) override { mMessages.push_back(message); }
    std::vector<int> mMessages;
};

// Names are the indices "0" to "n-1", so a log reads as attach positions.
std::vector<std::unique_ptr<Watcher>> MakeWatchers(int n, Log* log) {
    std::vector<std::unique_ptr<Watcher>> watchers;
    for (int i = 0; i < n; ++i)
        watchers.push_back(std::make_unique<Watcher>(std::to_string(i), log));
    return watchers;
}

// priorities[i] is the priority watcher i is attached with; notified is the expected call order.
struct AttachOrder {
    std::vector<int> priorities;
    Log notified;
};

class GSubjectTOrderTest : public ::testing::TestWithParam<AttachOrder> {};

TEST_P(GSubjectTOrderTest, HigherPrioritiesFirstEqualOnesInAttachOrder) {
    Log log;
    auto watchers = MakeWatchers(static_cast<int>(GetParam().priorities.size()), &log);
    GSubjectT<> subject;
    // The priorities are read from GetParam() on each pass, and the watcher count comes from the
    // same vector.
    for (size_t i = 0; i < watchers.size(); ++i)
        subject.Attach(watchers[i].get(), GetParam().priorities[i]);
    subject.Notify();
    EXPECT_EQ(log, GetParam().notified);
    // The subject's priorities are also expected to be kept in descending order.
    for (int i = 1; i < subject.GetObserverCount(); ++i)
        EXPECT_GE(subject.GetPriorityAt(i - 1), subject.GetPriorityAt(i));
}

// Example {-1, 0, -1, 7, 0}: 7 first (watcher 3), then the zeros in attach order (1, 4), then the
// minus ones (0, 2).
INSTANTIATE_TEST_SUITE_P(Sequences, GSubjectTOrderTest,
                         ::testing::Values(AttachOrder{{5, 10, 5}, {"1", "0", "2"}},
                                           AttachOrder{{1, 2, 3}, {"2", "1", "0"}},
                                           AttachOrder{{3, 2, 1}, {"0", "1", "2"}},
                                           AttachOrder{{0, 0, 0, 0}, {"0", "1", "2", "3"}},
                                           AttachOrder{{-1, 0, -1, 7, 0}, {"3", "1", "4", "0", "2"}},
                                           AttachOrder{{2, 1, 2, 1, 3}, {"4", "0", "2", "1", "3"}},
                                           AttachOrder{{7}, {"0"}}),
                         // Named by the priorities in attach order, "m" for a minus sign.
                         [](const ::testing::TestParamInfo<AttachOrder>& info) {
                             std::string name = "Priorities";
                             for (int priority : info.param.priorities)
                                 name += (priority < 0 ? "_m" : "_") + std::to_string(priority < 0 ? -priority : priority);
                             return name;
                         });

TEST(GSubjectTTest, ReattachingMovesOnlyWhenThePriorityChanges) {
    Log log;
    auto w = MakeWatchers(3, &log);
    GSubjectT<> subject;
    subject.Attach(w[0].get(), 5);
    subject.Attach(w[1].get(), 5);
    subject.Attach(w[2].get(), 5);

    // Attaching again at the same priority keeps watcher 0 in place and does not add a second
    // subject entry.
    subject.Attach(w[0].get(), 5);
    subject.Notify();
    EXPECT_EQ(log, (Log{"0", "1", "2"}));
    EXPECT_EQ(w[0]->GetSubjectCount(), 1);

    log.clear();
    // The new priorities move watcher 2 to the front and watcher 0 to the back. No observer is
    // added.
    subject.Attach(w[2].get(), 9);
    subject.Attach(w[0].get(), 1);
    subject.Notify();
    EXPECT_EQ(log, (Log{"2", "1", "0"}));
    EXPECT_EQ(subject.GetObserverCount(), 3);
    EXPECT_EQ(w[2]->GetSubjectCount(), 1);
}

TEST(GSubjectTTest, DetachForgetsBothSides) {
    Log log;
    auto w = MakeWatchers(2, &log);
    GSubjectT<> subject;
    subject.Attach(w[0].get(), 0);
    subject.Attach(w[1].get(), 0);
    subject.Detach(w[0].get());
    EXPECT_FALSE(w[0]->HasSubject(&subject));
    // Detaching an observer that is gone, or a null one, is expected to pass without an exception.
    subject.Detach(w[0].get());
    subject.Detach(nullptr);
    subject.Notify();
    EXPECT_EQ(log, (Log{"1"}));
}

TEST(GSubjectTTest, ADestroyedSubjectLeavesNoObserverHoldingIt) {
    Log log;
    auto w = MakeWatchers(4, &log);
    GSubjectT<> other;
    other.Attach(w[0].get(), 0);
    {
        GSubjectT<> subject;
        for (auto& watcher : w)
            subject.Attach(watcher.get(), 0);
        EXPECT_EQ(w[0]->GetSubjectCount(), 2);
    }
    // Only w[0] still has a subject, the one named other.
    for (auto& watcher : w)
        EXPECT_EQ(watcher->GetSubjectCount(), watcher == w[0] ? 1 : 0);
    EXPECT_TRUE(w[0]->HasSubject(&other));
}

TEST(GSubjectTTest, ADestroyedObserverLeavesEverySubject) {
    Log log;
    GSubjectT<> a, b;
    Watcher stays("stays", &log);
    a.Attach(&stays, 0);
    {
        Watcher goes("goes", &log);
        a.Attach(&goes, 1);
        b.Attach(&goes, 1);
    }
    EXPECT_EQ(a.GetObserverCount(), 1);
    EXPECT_EQ(b.GetObserverCount(), 0);
    a.Notify();
    b.Notify();
    EXPECT_EQ(log, (Log{"stays"}));
}

TEST(GSubjectTTest, NotificationOffCallsNobody) {
    Log log;
    Watcher w("w", &log);
    GSubjectT<> subject;
    subject.Attach(&w, 0);
    subject.SetNotificationOff(true);
    subject.Notify();
    // Notify with a message is also silenced.
    subject.Notify(3);
    EXPECT_TRUE(log.empty());
    subject.SetNotificationOff(false);
    // Watcher does not override the message form, yet the log shows that this Notify reaches it.
    subject.Notify(3);
    EXPECT_EQ(log, (Log{"w"}));
    EXPECT_EQ(w.mLastSubject, &subject);
}

TEST(GSubjectTTest, MessagesReachTheMessageUpdate) {
    MessageWatcher m;
    GSubjectT<> subject;
    subject.Attach(&m, 0);
    subject.Notify(4);
    subject.Notify(7);
    subject.Notify();
    EXPECT_EQ(m.mMessages, (std::vector<int>{4, 7}));
}

TEST(GSubjectTTest, ObserversMayDetachOrDeleteDuringNotify) {
    Log log;
    GSubjectT<> subject;
    auto w = MakeWatchers(4, &log);
    for (auto& watcher : w)
        subject.Attach(watcher.get(), 0);
    // 0 detaches 1 ahead of its turn, 2 deletes itself, 3 is still reached once.
    w[0]->mAction = [&] { subject.Detach(w[1].get()); };
    // Resetting w[2] destroys the watcher from inside its own Update.
    w[2]->mAction = [&w] {
        std::unique_ptr<Watcher>& self = w[2];
        self.reset();
    };
    subject.Notify();
    EXPECT_EQ(log, (Log{"0", "2", "3"}));
    // Watchers 1 and 2 are gone, and 0 and 3 remain.
    EXPECT_EQ(subject.GetObserverCount(), 2);
}

TEST(GSubjectTTest, AnObserverMayDeleteTheSubjectDuringNotify) {
    Log log;
    auto subject = std::make_unique<GSubjectT<>>();
    auto w = MakeWatchers(3, &log);
    for (auto& watcher : w)
        subject->Attach(watcher.get(), 0);
    // The subject is destroyed while its Notify is still running, so watcher 2 is never reached.
    w[1]->mAction = [&subject] { subject.reset(); };
    subject->Notify();
    EXPECT_EQ(log, (Log{"0", "1"}));
    // Destroying the subject cleared every watcher's side, including the one being notified.
    for (auto& watcher : w)
        EXPECT_EQ(watcher->GetSubjectCount(), 0);
}

TEST(GSubjectTTest, AdoptedObserversGoWithTheSubject) {
    Log log;
    bool firstDeleted = false, secondDeleted = false;
    {
        GSubjectT<> subject;
        auto* first = new Watcher("first", &log, &firstDeleted);
        auto* second = new Watcher("second", &log, &secondDeleted);
        // Adopting does not attach: first is never notified, yet it is deleted with the subject.
        subject.AdoptObserver(first);
        subject.AdoptObserver(second);
        subject.Attach(second, 0);
        subject.Notify();
    }
    EXPECT_EQ(log, (Log{"second"}));
    EXPECT_TRUE(firstDeleted);
    EXPECT_TRUE(secondDeleted);
}

TEST(GSubjectTTest, ANullObserverIsRefused) {
    GSubjectT<> subject;
    try {
        subject.Attach(nullptr, 0);
        FAIL() << "no exception";
    } catch (const GSimpleException& e) {
        // The exception carries the subject's own ID for a null observer.
        EXPECT_EQ(e.GetExceptionID(), GSubjectT<>::cNullObserver);
    }
    // The refused attach added nothing.
    EXPECT_EQ(subject.GetObserverCount(), 0);
}

} // namespace
