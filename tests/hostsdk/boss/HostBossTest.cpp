/*
 * Tests HostBoss, which holds several interface objects behind one shared reference count, and
 * InterfacePtr, which queries an interface from a boss or from one of its interfaces and holds a
 * reference while it lives. The tests also cover faults injected into queries, and references
 * taken by an object while its boss is being destroyed.
 */
#include "hostsdk/boss/HostBoss.h"

#include "hostsdk/HostSdkTest.h"
#include "hostsdk/base/InterfacePtr.h"

namespace {

using namespace hostsdktest;

class HostBossTest : public HostSdkTest {};

TEST_F(HostBossTest, InterfacesShareOneCountAndGoLastAddedFirst) {
    std::vector<std::string> events;
    // Create adds one reference and each Add one object, as the counts of +1 and +2 show.
    HostBoss* boss = HostBoss::Create(0x6000);
    boss->Add<TestA>(&events, 5);
    boss->Add<TestB>(&events);
    EXPECT_EQ(HostBoss::OutstandingReferences(), mReferences + 1);
    EXPECT_EQ(HostMemory::Outstanding(), mObjects + 2);
    {
        InterfacePtr<ITestA> a(boss, ITestA::cDefaultIID);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->Value(), 5);
        InterfacePtr<ITestB> b(a.get(), ITestB::cDefaultIID);
        ASSERT_TRUE(b);
        // The count is 3: the creator, a and b. Releasing the creator's reference leaves two, so
        // nothing is destroyed yet.
        EXPECT_EQ(boss->ReferenceCount(), 3);
        boss->Release();
        EXPECT_TRUE(events.empty());
    }
    // Destroyed when the last InterfacePtr goes, in the reverse of the order of Add.
    EXPECT_EQ(events, (std::vector<std::string>{"~TestB", "~TestA"}));
    ExpectAllReleased();
}

TEST_F(HostBossTest, InterfacePtrCountsCopiesNotMovesAndGivesNullForAMissingOrWrongInterface) {
    HostBoss* boss = HostBoss::Create(0x6000);
    boss->Add<TestA>();
    {
        InterfacePtr<ITestA> a(boss, ITestA::cDefaultIID);
        // A copy adds a reference, while a move transfers one and leaves the source null. A failed
        // query adds none.
        InterfacePtr<ITestA> copy(a);
        EXPECT_EQ(boss->ReferenceCount(), 3);
        InterfacePtr<ITestA> moved(std::move(copy));
        EXPECT_FALSE(copy);
        EXPECT_EQ(boss->ReferenceCount(), 3);
        EXPECT_FALSE((InterfacePtr<ITestB>(boss, ITestB::cDefaultIID)));
        // The interface of that ID is an ITestA: asking for it as an ITestB gives null, no count.
        EXPECT_FALSE((InterfacePtr<ITestB>(boss, ITestA::cDefaultIID)));
        EXPECT_FALSE((InterfacePtr<ITestA>(nullptr, ITestA::cDefaultIID)));
        EXPECT_EQ(boss->ReferenceCount(), 3);
        // forget hands out the raw pointer with its reference still held, so the Release call is
        // needed to balance the count.
        ITestA* kept = moved.forget();
        EXPECT_EQ(boss->ReferenceCount(), 3);
        kept->Release();
    }
    boss->Release();
    ExpectAllReleased();
}

TEST_F(HostBossTest, QueryInterfaceFailsByInterfaceNameAndCallNumber) {
    HostBoss* boss = HostBoss::Create(0x6000);
    boss->Add<TestA>();
    // Arms only the second query for the name "ITestA"; the first and third succeed, and the log
    // marks the failure.
    HostFaults::Arm("ITestA", 2);
    EXPECT_TRUE((InterfacePtr<ITestA>(boss, ITestA::cDefaultIID)));
    EXPECT_FALSE((InterfacePtr<ITestA>(boss, ITestA::cDefaultIID)));
    EXPECT_TRUE((InterfacePtr<ITestA>(boss, ITestA::cDefaultIID)));
    EXPECT_EQ(HostCallLog::Calls(),
              (std::vector<std::string>{"ITestA queried", "ITestA queried -> injected failure", "ITestA queried"}));
    boss->Release();
    ExpectAllReleased();
}

// Takes a reference to its own boss while it goes, and gives it back (or keeps it).
class SelfReferencing : public CPMUnknown<ITestB> {
public:
    // It is added after TestA, so it is destroyed first, while TestA still exists and the query
    // succeeds.
    SelfReferencing(IPMUnknown* boss, bool keep) : CPMUnknown<ITestB>(boss), mKeep(keep) {}
    ~SelfReferencing() override {
        InterfacePtr<ITestA> a(fBoss, ITestA::cDefaultIID);
        if (mKeep)
            a.forget();
    }

private:
    bool mKeep;
};

// The reference taken during destruction is given back at the end of the destructor. The result
// shows this neither destroys the boss a second time nor breaks a rule.
TEST_F(HostBossTest, ReferencesTakenWhileTheBossGoesDoNotEndItTwice) {
    HostBoss* boss = HostBoss::Create(0x6000);
    boss->Add<TestA>();
    boss->Add<SelfReferencing>(false);
    boss->Release();
    EXPECT_EQ(HostCallLog::Violations(), 0);
    ExpectAllReleased();
}

// A reference kept through destruction counts as one violation and stays outstanding. The boss is
// still counted as gone, so this test skips ExpectAllReleased.
TEST_F(HostBossTest, AReferenceKeptWhileTheBossGoesIsABrokenRule) {
    HostBoss* boss = HostBoss::Create(0x6000);
    boss->Add<TestA>();
    boss->Add<SelfReferencing>(true);
    boss->Release();
    EXPECT_EQ(HostCallLog::Violations(), 1);
    EXPECT_EQ(HostBoss::OutstandingReferences(), mReferences + 1);
    EXPECT_EQ(HostBoss::LiveBosses(), mBosses);
}

}  // namespace
