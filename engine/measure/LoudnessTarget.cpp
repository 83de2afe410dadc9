#include "engine/measure/LoudnessTarget.h"

#include <cmath>

namespace {

// What rounding a 16-bit output with a dither of one step either side may add to a peak:
// half a step and one step, and a little more.
constexpr double kRoundingRoom = 2.0 / 32768.0;

} // namespace

double LoudnessTarget::Gain::Factor() const
{
    return std::pow(10.0, db / 20.0);
}

LoudnessTarget::Gain LoudnessTarget::GainFor(double integratedLufs, double truePeak) const
{
    Gain gain;
    if (!std::isfinite(integratedLufs))
        return gain;
    gain.db = lufs - integratedLufs;
    if (truePeak > 0.0) {
        const double highest =
            20.0 * std::log10((std::pow(10.0, ceilingDbtp / 20.0) - kRoundingRoom) / truePeak);
        if (gain.db > highest) {
            gain.db = highest;
            gain.ceilingHeld = true;
        }
    }
    return gain;
}
