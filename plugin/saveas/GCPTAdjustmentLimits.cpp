/*
 * Checks an export's settings against the limits in a fixed order (bleed, mark offset, mark
 * weight) and returns the first that fails.
 */
#include "plugin/saveas/GCPTAdjustmentLimits.h"

#include "plugin/settings/GGPCPluginCSSettings.h"

namespace {

// A length the export gives only when it is above 0; written so that infinity is beyond.
bool IsBeyond(double value, double maximum) { return value > 0.0 && !(value <= maximum); }

}  // namespace

GCPTAdjustmentLimits::Adjustment GCPTAdjustmentLimits::FindOutOfBounds(GGPCPluginCSSettings const& settings) const {
    if (settings.GetBleedChoice() == GGPCPluginCSSettings::cBleedChoiceUseGivenValue) {
        for (double const bleed : {settings.GetBleedTopValue(), settings.GetBleedInsideValue(),
                                   settings.GetBleedOutsideValue(), settings.GetBleedBottomValue()})
            if (IsBeyond(bleed, mMaximumBleed))
                return cBleed;
    }
    if (IsBeyond(settings.GetMarkOffset(), mMaximumMarkOffset))
        return cMarkOffset;
    double const weight = GGPCPluginCSSettings::MarkWeightPoints(settings.GetMarkWeight());
    // A weight of 0, a negative weight or a NaN weight fails !(weight > 0.0), so it reports
    // cMarkWeight before the bound is checked.
    if (!(weight > 0.0) || IsBeyond(weight, mMaximumMarkWeight))
        return cMarkWeight;
    return cNone;
}
