#pragma once
// GCPTAdjustmentLimits: the largest bleed, mark offset and mark weight, in points, that the host's
// PDF export takes, and which adjustment of an export's settings goes beyond them. The host-bound
// half fills them in from the host; a new one bounds nothing.
//
// Callers may rely on:
// - What is checked is what an export hands to the host: the four bleed values when the given
//   bleed is used (a negative or undefined one counts as none), the mark offset when it is above
//   0, and the mark weight in points (GGPCPluginCSSettings::MarkWeightPoints), which must also be
//   above 0.
// - A value equal to its bound passes; one above it, or an infinite one, does not.
#include <limits>

class GGPCPluginCSSettings;

class GCPTAdjustmentLimits {
public:
    enum Adjustment { cNone, cBleed, cMarkOffset, cMarkWeight };

    GCPTAdjustmentLimits() = default;
    GCPTAdjustmentLimits(double maximumBleed, double maximumMarkOffset, double maximumMarkWeight)
        : mMaximumBleed(maximumBleed),
          mMaximumMarkOffset(maximumMarkOffset),
          mMaximumMarkWeight(maximumMarkWeight) {}

    double GetMaximumBleed() const { return mMaximumBleed; }
    double GetMaximumMarkOffset() const { return mMaximumMarkOffset; }
    double GetMaximumMarkWeight() const { return mMaximumMarkWeight; }

    // The first adjustment, in the order above, that an export would hand over beyond its bound;
    // cNone when all are within.
    Adjustment FindOutOfBounds(GGPCPluginCSSettings const& settings) const;

private:
    double mMaximumBleed = std::numeric_limits<double>::max();
    double mMaximumMarkOffset = std::numeric_limits<double>::max();
    double mMaximumMarkWeight = std::numeric_limits<double>::max();
};
