/*
 * Turns percent settings into the tone-share curve's constants and evaluates the capped share for
 * a music level.
 */
#include "engine/sound/BlendConstants.h"

#include <cmath>

BlendConstants BlendConstants::FromSettings(int dynamics, int minVolume)
{
    const double d = dynamics * 0.01;
    BlendConstants k;
    // Dynamics 40 gives d = 0.4, p = 1.05 and s = 0.45.
    k.p = (1.0 - d) * 0.5 + 0.75;
    k.s = d * 0.5 + 0.25;
    // A minVolume of 30 gives a floor of 0.02.
    k.o = minVolume * 0.0006666666666666666;
    return k;
}

double BlendGain(int level, const BlendConstants& k)
{
    const double g = std::pow(level * blend::kSampleToUnit, k.p) * k.s + k.o;
    return g < 1.0 ? g : 1.0;
}

Frame BlendFrame(Frame music, double toneLeft, double toneRight, int level, const BlendConstants& k,
                 double ramp)
{
    return BlendFrame(music, toneLeft, toneRight, BlendGain(level, k), ramp);
}
