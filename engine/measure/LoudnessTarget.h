#pragma once

#include "engine/measure/PeakProfile.h"
#include "engine/measure/TruePeakLimiter.h"
#include "engine/sound/LimiterCurve.h"

#include <optional>

// A loudness target for a whole mix: the integrated loudness (EBU R128) to bring it to, and
// the ceiling its true peak must stay at or under. One gain does it, with the true-peak
// limiter holding the peaks that gain would push over the ceiling.
struct LoudnessTarget
{
    double lufs = 0.0;
    double ceilingDbtp = 0.0;

    // The plan (gain and limiter, its curve into `curve`) that brings a mix measured at
    // `integratedLufs`, whose true peak is `truePeak` (full scale 1.0), to the target; none
    // for a mix too short or too quiet to have a loudness.
    std::optional<TruePeakLimiter::Plan> PlanFor(double integratedLufs, double truePeak,
                                                 const PeakProfile& profile,
                                                 LimiterCurve& curve) const;
};
