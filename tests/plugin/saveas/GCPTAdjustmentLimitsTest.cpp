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

// Infinity is the one value the default-constructed limits still report.
double const cInfinity = std::numeric_limits<double>::infinity();

// Sets the choice to use the given value first so the four stored bleeds are what the export hands
// over; cases that test another choice change it afterwards.
void GivenBleeds(Settings& settings, double top, double bottom, double inside, double outside) {
    settings.SetBleedChoice(Settings::cBleedChoiceUseGivenValue);
    settings.SetBleedTopValue(top);
    settings.SetBleedBottomValue(bottom);
    settings.SetBleedInsideValue(inside);
    settings.SetBleedOutsideValue(outside);
}

// One parameter: name becomes the test's suffix, set prepares the settings, and expected is the
// adjustment FindOutOfBounds must report.
struct Case {
    std::string name;
    std::function<void(Settings&)> set;
    Adjustment expected;
};

// Each case gets a fresh in-memory store and settings; mStore is declared before mSettings, so it
// is built first and the settings can be bound to it.
class AdjustmentLimits : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override { StartFoundation(); }
    GPrefMemoryModule mStore;
    Settings mSettings{mStore};
};

}  // namespace

TEST_P(AdjustmentLimits, FindsWhatTheExportWouldHandOverBeyondItsBound) {
    GetParam().set(mSettings);
    // Bounds of 432 for bleeds, 72 for the mark offset and 0.25 for the mark weight: per the
    // cases, 432 and 72 pass while 432.01 and 72.001 do not, and weight type 025 passes while 050
    // does not.
    GCPTAdjustmentLimits const limits(432, 72, 0.25);
    EXPECT_EQ(GetParam().expected, limits.FindOutOfBounds(mSettings));
}

INSTANTIATE_TEST_SUITE_P(
        Cases, AdjustmentLimits,
        ::testing::Values(
                Case{"Nothing", [](Settings&) {}, GCPTAdjustmentLimits::cNone},
                Case{"BleedsAtTheBound", [](Settings& s) { GivenBleeds(s, 432, 432, 432, 432); },
                     GCPTAdjustmentLimits::cNone},
                // Each side alone: a check that looked at the top only would pass these.
                Case{"TopAbove", [](Settings& s) { GivenBleeds(s, 432.01, 0, 0, 0); }, GCPTAdjustmentLimits::cBleed},
                Case{"BottomAbove", [](Settings& s) { GivenBleeds(s, 0, 500, 0, 0); }, GCPTAdjustmentLimits::cBleed},
                Case{"InsideAbove", [](Settings& s) { GivenBleeds(s, 0, 0, 433, 0); }, GCPTAdjustmentLimits::cBleed},
                Case{"OutsideAbove", [](Settings& s) { GivenBleeds(s, 0, 0, 0, 2834.6457); },
                     GCPTAdjustmentLimits::cBleed},
                Case{"InfiniteBleed", [](Settings& s) { GivenBleeds(s, cInfinity, 0, 0, 0); },
                     GCPTAdjustmentLimits::cBleed},
                // A negative bleed is handed over as none.
                Case{"NegativeBleeds", [](Settings& s) { GivenBleeds(s, -500, -1e9, 0, 0); },
                     GCPTAdjustmentLimits::cNone},
                // The stored values are not handed over unless the given bleed is used.
                Case{"DocumentBleedChosen",
                     [](Settings& s) {
                         // The choice is overridden after GivenBleeds, leaving 500 stored in each
                         // bleed but not handed over.
                         GivenBleeds(s, 500, 500, 500, 500);
                         s.SetBleedChoice(Settings::cBleedChoiceUseDocSettings);
                     },
                     GCPTAdjustmentLimits::cNone},
                Case{"NoBleedChosen",
                     [](Settings& s) {
                         // As above, but with no bleed choice made at all.
                         GivenBleeds(s, 500, 500, 500, 500);
                         s.SetBleedChoice(Settings::cBleedChoiceNotSet);
                     },
                     GCPTAdjustmentLimits::cNone},
                Case{"OffsetAtTheBound", [](Settings& s) { s.SetMarkOffset(72); }, GCPTAdjustmentLimits::cNone},
                Case{"OffsetAbove", [](Settings& s) { s.SetMarkOffset(72.001); }, GCPTAdjustmentLimits::cMarkOffset},
                Case{"NegativeOffset", [](Settings& s) { s.SetMarkOffset(-100); }, GCPTAdjustmentLimits::cNone},
                Case{"WeightAtTheBound", [](Settings& s) { s.SetMarkWeight(Settings::cMarkWeightType025); },
                     GCPTAdjustmentLimits::cNone},
                Case{"WeightAbove", [](Settings& s) { s.SetMarkWeight(Settings::cMarkWeightType050); },
                     GCPTAdjustmentLimits::cMarkWeight},
                // The first in the order bleed, offset, weight is named.
                Case{"BleedBeforeOffsetAndWeight",
                     [](Settings& s) {
                         // All three are over their bounds; only the bleed, first in the order, is
                         // reported.
                         GivenBleeds(s, 500, 0, 0, 0);
                         s.SetMarkOffset(100);
                         s.SetMarkWeight(Settings::cMarkWeightType050);
                     },
                     GCPTAdjustmentLimits::cBleed},
                Case{"OffsetBeforeWeight",
                     [](Settings& s) {
                         // Offset and weight are both over; the offset is reported.
                         s.SetMarkOffset(100);
                         s.SetMarkWeight(Settings::cMarkWeightType050);
                     },
                     GCPTAdjustmentLimits::cMarkOffset}),
        [](::testing::TestParamInfo<Case> const& info) { return info.param.name; });

// Default-constructed limits: bleeds and offset of 1e300 and the heavier weight all pass, but an
// infinite offset is still reported.
TEST(AdjustmentLimitsUnset, BoundNothingButInfinity) {
    StartFoundation();
    GPrefMemoryModule store;
    Settings settings{store};
    GivenBleeds(settings, 1e300, 1e300, 1e300, 1e300);
    settings.SetMarkOffset(1e300);
    settings.SetMarkWeight(Settings::cMarkWeightType050);
    GCPTAdjustmentLimits const unset;
    EXPECT_EQ(GCPTAdjustmentLimits::cNone, unset.FindOutOfBounds(settings));
    settings.SetMarkOffset(cInfinity);
    EXPECT_EQ(GCPTAdjustmentLimits::cMarkOffset, unset.FindOutOfBounds(settings));
}
