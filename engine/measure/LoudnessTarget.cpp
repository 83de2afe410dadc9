/*
 * Turns a measured loudness and true peak into the limiter plan for this target.
 */
#include "engine/measure/LoudnessTarget.h"

#include <cmath>

std::optional<TruePeakLimiter::Plan> LoudnessTarget::PlanFor(double integratedLufs, double truePeak,
                                                             const PeakProfile& profile,
                                                             LimiterCurve& curve) const
{
    // The curve is cleared first, so a mix with no loudness leaves it empty; otherwise the gain
    // passed is the target less the measurement, so -14 and -20 give 6.
    curve.Clear();
    if (!std::isfinite(integratedLufs))
        return std::nullopt;
    return TruePeakLimiter::Make(profile, truePeak, lufs - integratedLufs, ceilingDbtp, curve);
}
