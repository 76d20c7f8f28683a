// The bring-up of the action component: a failure at any step leaves no layer running.
#include "plugin-host/actions/GIDCSPBringUp.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "hostsdk/session/IMeasurementUnitPrefs.h"
#include "plugin-host/actions/GIDCSPActionComponent.h"
#include "printerprocessor/layers/GCCLTrovelCoreLayer.h"
#include "services/filesystem/GFileSystem.h"
#include "services/framework/GBasicFrameworkCoreLayer.h"
#include "support/FoundationStartup.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedTempFolder.h"
#include "ui/startup/GCSPUPluginUILayer.h"

namespace {

// Each case gets its own temporary folder and environment; the members are destroyed in reverse
// order, so the environment is put back before the folder is removed.
class GIDCSPBringUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Home, the XDG folders and the temporary folder all point into the case's folder, so the
        // preferences folder and the plug-in's own folder the steps make are created there.
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"})
            mEnvironment.Set(name, mFolder.Path());
        // The process id in the shared-memory prefix keeps these segment names apart from those of
        // other test processes, and the "bringup" prefix keeps them apart from the component
        // fixture's.
        mEnvironment.Set("TROVEL_SHM_PREFIX", "bringup" + std::to_string(getpid()));
        // The offscreen platform lets the UI layer start without a display.
        mEnvironment.Set("QT_QPA_PLATFORM", "offscreen");
    }

    // The cases bring the foundation up and down as the plug-in does in a fresh host; whatever
    // earlier cases of the process started is stopped meanwhile.
    FoundationStoppedScope mFoundationStopped;
    ScopedTempFolder mFolder;
    ScopedEnvironment mEnvironment;
};

TEST_F(GIDCSPBringUpTest, StopsStartedStepsInReverseAndLetsTheExceptionGo) {
    std::string order;
    GIDCSPBringUp bringUp;
    // Step d's third field is set, so its stop runs even though its start threw; b has no stop,
    // and e is never started.
    std::vector<GIDCSPBringUp::Step> const steps{
        {"a", [&] { order += "+a"; }, [&] { order += "-a"; }},
        {"b", [&] { order += "+b"; }, {}},
        {"c", [&] { order += "+c"; }, [&] { order += "-c"; }},
        {"d", [&] { throw std::runtime_error("d"); }, [&] { order += "-d"; }, true},
        {"e", [&] { order += "+e"; }, [&] { order += "-e"; }}};
    EXPECT_THROW(bringUp.Run(steps), std::runtime_error);
    // The first three starts run in order, then stops run newest first: d, c, then a. The failed
    // run leaves nothing counted as started.
    EXPECT_EQ(order, "+a+b+c-d-c-a");
    EXPECT_EQ(bringUp.StartedCount(), 0u);
}

TEST_F(GIDCSPBringUpTest, AFailingStopDoesNotKeepTheOthersRunning) {
    std::string order;
    {
        // Leaving this scope stops the started steps in reverse: c, then b, which throws, then a,
        // which still runs.
        GIDCSPBringUp bringUp;
        bringUp.Run({{"a", [] {}, [&] { order += "-a"; }},
                     {"b", [] {}, [&] { throw std::runtime_error("b"); }},
                     {"c", [] {}, [&] { order += "-c"; }}});
    }
    EXPECT_EQ(order, "-c-a");
}

TEST_F(GIDCSPBringUpTest, AFailureAtEveryStepOfTheComponentLeavesNoLayerRunning) {
    bool handlerSet = false;
    size_t const count = GIDCSPActionComponent::LayerSteps(handlerSet).size();
    // The steps are rebuilt for each case, so only the step at index `failing` throws, from the
    // foundation at index 0 through the last hook.
    for (size_t failing = 0; failing < count; ++failing) {
        SCOPED_TRACE(failing);
        std::vector<GIDCSPBringUp::Step> steps = GIDCSPActionComponent::LayerSteps(handlerSet);
        steps[failing].start = [] { throw std::runtime_error("injected"); };
        GIDCSPBringUp bringUp;
        EXPECT_THROW(bringUp.Run(steps), std::runtime_error);
        EXPECT_EQ(GBasicFrameworkCoreLayer::GetInitCount(), 0u);
        EXPECT_EQ(GCCLTrovelCoreLayer::GetInitCount(), 0);
        EXPECT_EQ(GCSPUPluginUILayer::GetInitCount(), 0);
    }
}

TEST_F(GIDCSPBringUpTest, AFoundationThatCannotStartIsStoppedAndReported) {
    // The hook fails only the foundation's start-services step, so the foundation is partly up
    // when its step throws.
    GBasicFrameworkCoreLayer::SetStepHook([](GBasicFrameworkCoreLayer::Step step) { return step != GBasicFrameworkCoreLayer::cStartServices; });
    bool handlerSet = false;
    GIDCSPBringUp bringUp;
    EXPECT_THROW(bringUp.Run(GIDCSPActionComponent::LayerSteps(handlerSet)), std::runtime_error);
    // The hook is cleared straight after the run so that later code sees the normal foundation.
    GBasicFrameworkCoreLayer::SetStepHook(nullptr);
    EXPECT_EQ(GBasicFrameworkCoreLayer::GetInitCount(), 0u);
    EXPECT_EQ(GCCLTrovelCoreLayer::GetInitCount(), 0);
        EXPECT_EQ(GCSPUPluginUILayer::GetInitCount(), 0);
    // A failed foundation step leaves `handlerSet` false; the successful runs below set it to
    // true.
    EXPECT_FALSE(handlerSet);
}

TEST_F(GIDCSPBringUpTest, StartsAndStopsTwiceAndMakesTheOwnFolderOnce) {
    // Both rounds share one temporary folder, so the second round finds the own folder already
    // made.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        bool handlerSet = false;
        {
            GIDCSPBringUp bringUp;
            bringUp.Run(GIDCSPActionComponent::LayerSteps(handlerSet));
            EXPECT_TRUE(handlerSet);
            EXPECT_GT(GBasicFrameworkCoreLayer::GetInitCount(), 0u);
            EXPECT_GT(GCCLTrovelCoreLayer::GetInitCount(), 0);
        // The UI layer is counted once while up and goes back to zero with the rest.
        EXPECT_EQ(GCSPUPluginUILayer::GetInitCount(), 1);
            EXPECT_TRUE(GFileSystem::TryFolderExists(GFileSystem::GetSpecialPath(GFileSystem::cOwnFolderPath)));
        }
        EXPECT_EQ(GBasicFrameworkCoreLayer::GetInitCount(), 0u);
        EXPECT_EQ(GCCLTrovelCoreLayer::GetInitCount(), 0);
        EXPECT_EQ(GCSPUPluginUILayer::GetInitCount(), 0);
    }
}

TEST(GIDCSPActionComponentUnits, HostUnitIDsGiveUnitCodes) {
    using Units = IMeasurementUnitPrefs;
    // Each case pairs a host unit ID with the code it must give; IDs outside the known range, 0
    // and 0xFFFFFFFF all fall back to points, and decimal inches map to inches.
    struct Case {
        ClassID host;
        GUnitSupport::Unit code;
    } const cases[] = {{Units::cPointsUnit - 1, GUnitSupport::cPoints},
                       {Units::cPointsUnit, GUnitSupport::cPoints},
                       {Units::cPicasUnit, GUnitSupport::cPicas},
                       {Units::cInchesUnit, GUnitSupport::cInches},
                       {Units::cInchesDecimalUnit, GUnitSupport::cInches},
                       {Units::cMillimetersUnit, GUnitSupport::cMillimeters},
                       {Units::cCentimetersUnit, GUnitSupport::cCentimeters},
                       {Units::cCentimetersUnit + 1, GUnitSupport::cPoints},
                       {0, GUnitSupport::cPoints},
                       {0xFFFFFFFF, GUnitSupport::cPoints}};
    // A failure prints the host ID in hex.
    for (Case const& c : cases)
        EXPECT_EQ(GIDCSPActionComponent::UnitForHostUnitID(c.host), c.code) << std::hex << c.host;
}

}  // namespace
