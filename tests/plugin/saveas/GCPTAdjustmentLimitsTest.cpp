// The bounds of the lengths an export hands to the host: what is checked is what the export
// would give (the given bleed only when it is used, a positive offset, the weight in points), a
// value at its bound passes and one just above it does not.
#include "plugin/saveas/GCPTAdjustmentLimits.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "plugin/settings/GGPCPluginCSSettings.h"
#include "services/preferences/GPrefMemoryModule.h"
#include "support/FoundationStartup.h"

namespace {

using Settings = GGPCPluginCSSettings;
using Adjustment = GCPTAdjustmentLimits::Adjustment;

double const kInfinity = std::numeric_limits<double>::infinity();

void GivenBleeds(Settings& settings, double top, double bottom, double inside, double outside) {
    settings.SetBleedChoice(Settings::kBleedUseGivenValue);
    settings.SetBleedTopValue(top);
    settings.SetBleedBottomValue(bottom);
    settings.SetBleedInsideValue(inside);
    settings.SetBleedOutsideValue(outside);
}

struct Case {
    std::string name;
    std::function<void(Settings&)> set;
    Adjustment expected;
};

class AdjustmentLimits : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override { StartFoundation(); }
    GPrefMemoryModule mStore;
    Settings mSettings{mStore};
};

}  // namespace

TEST_P(AdjustmentLimits, FindsWhatTheExportWouldHandOverBeyondItsBound) {
    GetParam().set(mSettings);
    GCPTAdjustmentLimits const limits(432, 72, 0.25);
    EXPECT_EQ(GetParam().expected, limits.FindOutOfBounds(mSettings));
}

INSTANTIATE_TEST_SUITE_P(
        Cases, AdjustmentLimits,
        ::testing::Values(
                Case{"Nothing", [](Settings&) {}, GCPTAdjustmentLimits::kNone},
                Case{"BleedsAtTheBound", [](Settings& s) { GivenBleeds(s, 432, 432, 432, 432); },
                     GCPTAdjustmentLimits::kNone},
                // Each side alone: a check that looked at the top only would pass these.
                Case{"TopAbove", [](Settings& s) { GivenBleeds(s, 432.01, 0, 0, 0); }, GCPTAdjustmentLimits::kBleed},
                Case{"BottomAbove", [](Settings& s) { GivenBleeds(s, 0, 500, 0, 0); }, GCPTAdjustmentLimits::kBleed},
                Case{"InsideAbove", [](Settings& s) { GivenBleeds(s, 0, 0, 433, 0); }, GCPTAdjustmentLimits::kBleed},
                Case{"OutsideAbove", [](Settings& s) { GivenBleeds(s, 0, 0, 0, 2834.6457); },
                     GCPTAdjustmentLimits::kBleed},
                Case{"InfiniteBleed", [](Settings& s) { GivenBleeds(s, kInfinity, 0, 0, 0); },
                     GCPTAdjustmentLimits::kBleed},
                // A negative bleed is handed over as none.
                Case{"NegativeBleeds", [](Settings& s) { GivenBleeds(s, -500, -1e9, 0, 0); },
                     GCPTAdjustmentLimits::kNone},
                // The stored values are not handed over unless the given bleed is used.
                Case{"DocumentBleedChosen",
                     [](Settings& s) {
                         GivenBleeds(s, 500, 500, 500, 500);
                         s.SetBleedChoice(Settings::kBleedUseDocSettings);
                     },
                     GCPTAdjustmentLimits::kNone},
                Case{"NoBleedChosen",
                     [](Settings& s) {
                         GivenBleeds(s, 500, 500, 500, 500);
                         s.SetBleedChoice(Settings::kBleedNotSet);
                     },
                     GCPTAdjustmentLimits::kNone},
                Case{"OffsetAtTheBound", [](Settings& s) { s.SetMarkOffset(72); }, GCPTAdjustmentLimits::kNone},
                Case{"OffsetAbove", [](Settings& s) { s.SetMarkOffset(72.001); }, GCPTAdjustmentLimits::kMarkOffset},
                Case{"NegativeOffset", [](Settings& s) { s.SetMarkOffset(-100); }, GCPTAdjustmentLimits::kNone},
                Case{"WeightAtTheBound", [](Settings& s) { s.SetMarkWeight(Settings::kMarkWeight025); },
                     GCPTAdjustmentLimits::kNone},
                Case{"WeightAbove", [](Settings& s) { s.SetMarkWeight(Settings::kMarkWeight050); },
                     GCPTAdjustmentLimits::kMarkWeight},
                // The first in the order bleed, offset, weight is named.
                Case{"BleedBeforeOffsetAndWeight",
                     [](Settings& s) {
                         GivenBleeds(s, 500, 0, 0, 0);
                         s.SetMarkOffset(100);
                         s.SetMarkWeight(Settings::kMarkWeight050);
                     },
                     GCPTAdjustmentLimits::kBleed},
                Case{"OffsetBeforeWeight",
                     [](Settings& s) {
                         s.SetMarkOffset(100);
                         s.SetMarkWeight(Settings::kMarkWeight050);
                     },
                     GCPTAdjustmentLimits::kMarkOffset}),
        [](::testing::TestParamInfo<Case> const& info) { return info.param.name; });

TEST(AdjustmentLimitsUnset, BoundNothingButInfinity) {
    StartFoundation();
    GPrefMemoryModule store;
    Settings settings{store};
    GivenBleeds(settings, 1e300, 1e300, 1e300, 1e300);
    settings.SetMarkOffset(1e300);
    settings.SetMarkWeight(Settings::kMarkWeight050);
    GCPTAdjustmentLimits const unset;
    EXPECT_EQ(GCPTAdjustmentLimits::kNone, unset.FindOutOfBounds(settings));
    settings.SetMarkOffset(kInfinity);
    EXPECT_EQ(GCPTAdjustmentLimits::kMarkOffset, unset.FindOutOfBounds(settings));
}
