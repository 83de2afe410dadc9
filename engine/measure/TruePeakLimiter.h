#pragma once

#include "engine/measure/PeakProfile.h"
#include "engine/sound/LimiterCurve.h"

// Plans a gain for a whole mix and the look-ahead limiter that keeps its true peak at or
// under a ceiling, from the mix's peak profile: where the gain would push a peak over the
// ceiling, the limiter's gain falls ahead of it (kAttackSteps of the curve) and comes back
// smoothly after it (kReleaseSeconds). The limiter reduces by at most kMostReductionDb; where
// more would be needed, the gain itself is lowered. The loudness the limiter takes away is
// given back to the gain, as far as that limit allows, so that the mix keeps the loudness
// asked for.
class TruePeakLimiter
{
public:
    static constexpr double kMostReductionDb = 6.0;
    static constexpr int kAttackSteps = 2;         // the fall over three steps: 8.7 ms
    static constexpr double kReleaseSeconds = 0.1; // the time constant of the rise, in dB

    struct Plan
    {
        double gainDb = 0.0;       // the one gain over the whole mix
        double limitedSeconds = 0; // of the mix where the limiter reduces
        double deepestDb = 0.0;    // its largest reduction (0 or more)
        double shortfallDb = 0.0;  // the loudness asked for that the mix misses (0 or more)
        bool held = false;         // the limiter's reach held the gain back

        double Factor() const;
    };

    // The plan for a mix whose true peak is `truePeak` (full scale 1.0), to be raised by
    // `wantedDb` under a ceiling of `ceilingDbtp` with room for a 16-bit output's rounding;
    // its curve goes into `curve` (empty when the gain alone keeps under the ceiling).
    static Plan Make(const PeakProfile& profile, double truePeak, double wantedDb,
                     double ceilingDbtp, LimiterCurve& curve);
};
