/*
 * Tests two registries. In the first, factories announce themselves when they are built and join
 * InterfaceFactoryRegistry on RegisterAnnounced. In the second, BossClassRegistry takes a
 * plug-in's entries of class, interface and implementation and builds bosses with one object for
 * each listed interface. Factories are locals, so they withdraw when they leave scope. The tests
 * that make bosses end by checking that every reference, object and boss has gone again.
 */
#include "hostsdk/boss/BossClassRegistry.h"

#include <stdexcept>

#include "hostsdk/HostSdkTest.h"
#include "hostsdk/base/InterfacePtr.h"
#include "hostsdk/boss/InterfaceFactory.h"
#include "hostsdk/boss/InterfaceFactoryRegistry.h"
#include "hostsdk/boss/PlugIn.h"

namespace {

using namespace hostsdktest;

// The constructor always throws, so the boss fails after the objects listed before it have been
// made.
class Throwing : public CPMUnknown<ITestB> {
public:
    explicit Throwing(IPMUnknown* boss) : CPMUnknown<ITestB>(boss) { throw std::runtime_error("no"); }
};

class BossClassRegistryTest : public HostSdkTest {};

// Announcing alone registers nothing: a factory is found only after RegisterAnnounced, and Find
// then returns that factory's own record. When the scope ends, both factories withdraw, leaving
// the count at zero.
TEST_F(BossClassRegistryTest, AnnouncedFactoriesRegisterTogetherAndWithdrawWhenTheyGo) {
    std::string error;
    {
        InterfaceFactory<TestA> a(0x7001);
        InterfaceFactory<TestB> b(0x7002);
        EXPECT_EQ(InterfaceFactoryRegistry::Find(0x7001), nullptr);
        ASSERT_TRUE(InterfaceFactoryRegistry::RegisterAnnounced(error)) << error;
        EXPECT_EQ(InterfaceFactoryRegistry::Find(0x7001), &a.Record());
        EXPECT_EQ(InterfaceFactoryRegistry::Find(0x7002)->sizeOf(), sizeof(TestB));
    }
    EXPECT_EQ(InterfaceFactoryRegistry::Find(0x7001), nullptr);
    EXPECT_EQ(InterfaceFactoryRegistry::Count(), 0u);
}

// RegisterAnnounced is all or nothing: the duplicate 0x7001 also keeps the valid 0x7003 out.
TEST_F(BossClassRegistryTest, ATakenOrIncompleteFactoryRegistersNothing) {
    std::string error;
    InterfaceFactory<TestA> first(0x7001);
    ASSERT_TRUE(InterfaceFactoryRegistry::RegisterAnnounced(error));
    {
        InterfaceFactory<TestB> other(0x7003);
        InterfaceFactory<TestB> taken(0x7001);
        EXPECT_FALSE(InterfaceFactoryRegistry::RegisterAnnounced(error));
        EXPECT_EQ(error, "implementation 0x7001 is registered twice");
        EXPECT_EQ(InterfaceFactoryRegistry::Find(0x7003), nullptr);
    }
    // A record with null functions is announced by hand and refused. The count of 1 shows that
    // only the first factory stayed registered.
    InterfaceFactoryRecord incomplete{0x7004, nullptr, nullptr, nullptr};
    InterfaceFactoryRegistry::Announce(&incomplete);
    EXPECT_FALSE(InterfaceFactoryRegistry::RegisterAnnounced(error));
    EXPECT_EQ(error, "factory 0x7004 lacks a create, destroy or size-of function");
    EXPECT_EQ(InterfaceFactoryRegistry::Count(), 1u);
}

TEST_F(BossClassRegistryTest, MakesObjectsOfAPlugInsClasses) {
    std::string error;
    InterfaceFactory<TestA> a(0x7001);
    InterfaceFactory<TestB> b(0x7002);
    ASSERT_TRUE(InterfaceFactoryRegistry::RegisterAnnounced(error));
    // Class 0x7100 has both interfaces, and class 0x7101 has only ITestB.
    const PlugIn plugIn(0x7000, "Test", {{0x7100, ITestA::cDefaultIID, 0x7001}, {0x7100, ITestB::cDefaultIID, 0x7002},
                                         {0x7101, ITestB::cDefaultIID, 0x7002}});
    ASSERT_TRUE(BossClassRegistry::Add(plugIn, error)) << error;
    EXPECT_EQ(BossClassRegistry::ClassesWith(ITestB::cDefaultIID), (std::vector<ClassID>{0x7100, 0x7101}));
    // The boss comes back holding one reference, which the Release call below hands back.
    HostBoss* boss = BossClassRegistry::CreateBoss(0x7100, error);
    ASSERT_NE(boss, nullptr) << error;
    EXPECT_TRUE((InterfacePtr<ITestA>(boss, ITestA::cDefaultIID)));
    EXPECT_TRUE((InterfacePtr<ITestB>(boss, ITestB::cDefaultIID)));
    boss->Release();
    EXPECT_EQ(BossClassRegistry::CreateBoss(0x7102, error), nullptr);
    EXPECT_EQ(error, "class 0x7102 is unknown");
    // Adding the same plug-in again fails at its first class.
    EXPECT_FALSE(BossClassRegistry::Add(plugIn, error));
    EXPECT_EQ(error, "class 0x7100 is known already");
    BossClassRegistry::Remove(plugIn);
    EXPECT_TRUE(BossClassRegistry::ClassesWith(ITestB::cDefaultIID).empty());
    ExpectAllReleased();
}

// Every entry is checked before anything is added: an implementation without a factory and an
// interface listed twice in one class are both refused, and no class is added.
TEST_F(BossClassRegistryTest, RefusesClassesItCannotMake) {
    std::string error;
    InterfaceFactory<TestA> a(0x7001);
    ASSERT_TRUE(InterfaceFactoryRegistry::RegisterAnnounced(error));
    EXPECT_FALSE(BossClassRegistry::Add(PlugIn(0x7000, "Test", {{0x7100, ITestA::cDefaultIID, 0x7009}}), error));
    EXPECT_EQ(error, "class 0x7100: no factory for implementation 0x7009");
    EXPECT_FALSE(BossClassRegistry::Add(
        PlugIn(0x7000, "Test", {{0x7100, ITestA::cDefaultIID, 0x7001}, {0x7100, ITestA::cDefaultIID, 0x7001}}), error));
    EXPECT_EQ(error, "class 0x7100 lists interface ITestA twice");
    EXPECT_TRUE(BossClassRegistry::ClassesWith(ITestA::cDefaultIID).empty());
}

// The exception passes out of CreateBoss. The released counts show that the TestA made before the
// throw and the boss itself were freed.
TEST_F(BossClassRegistryTest, AThrowingConstructorLeavesNothingBehind) {
    std::string error;
    std::vector<std::string> events;
    InterfaceFactory<TestA> a(0x7001);
    InterfaceFactory<Throwing> throwing(0x7002);
    ASSERT_TRUE(InterfaceFactoryRegistry::RegisterAnnounced(error));
    const PlugIn plugIn(0x7000, "Test", {{0x7100, ITestA::cDefaultIID, 0x7001}, {0x7100, ITestB::cDefaultIID, 0x7002}});
    ASSERT_TRUE(BossClassRegistry::Add(plugIn, error));
    EXPECT_THROW(BossClassRegistry::CreateBoss(0x7100, error), std::runtime_error);
    BossClassRegistry::Remove(plugIn);
    ExpectAllReleased();
}

TEST_F(BossClassRegistryTest, AnInjectedFailureToCreateIsReported) {
    std::string error;
    InterfaceFactory<TestA> a(0x7001);
    ASSERT_TRUE(InterfaceFactoryRegistry::RegisterAnnounced(error));
    const PlugIn plugIn(0x7000, "Test", {{0x7100, ITestA::cDefaultIID, 0x7001}});
    ASSERT_TRUE(BossClassRegistry::Add(plugIn, error));
    // Arms the "create" fault for its first call, so the first object that CreateBoss makes fails.
    HostFaults::Arm("create", 1);
    EXPECT_EQ(BossClassRegistry::CreateBoss(0x7100, error), nullptr);
    EXPECT_EQ(error, "creating implementation 0x7001 failed");
    BossClassRegistry::Remove(plugIn);
    ExpectAllReleased();
}

}  // namespace
