#pragma once

#include "audio/Frame.h"
#include "audio/RoundedSample.h"
#include "engine/model/MixUnits.h"
#include "engine/model/ToneSound.h"

#include <cmath>
#include <cstdint>

// Shape of the tone's share: gain = (level / 32767)^p * s + o, capped at 1.
struct BlendConstants
{
    double p; // exponent, 1.25 at dynamics 0 down to 0.75 at 100
    double s; // scale, 0.25 at dynamics 0 up to 0.75 at 100
    double o; // floor, minVolume / 1500

    // dynamics and minVolume in percent.
    static BlendConstants FromSettings(int dynamics, int minVolume);
    static BlendConstants FromSound(const ToneSound& sound)
    {
        return FromSettings(sound.dynamics, sound.minVolume);
    }
};

// The per-frame blend is defined here, inline, so that the loops that render frames fold it
// into their own code.
namespace blend {

inline constexpr double kSampleToUnit = 3.051850947599719e-05;  // 1 / 32767
inline constexpr uint32_t kFullRampFrames = 3 * kOutputRate;    // 3 s
inline constexpr uint32_t kFullRampMixFrames = 6 * kOutputRate; // 6 s

// A convex mix of music (down to -32768 / 32767) and tone (within 1.0) scales back into 16 bits.
inline int16_t UnitToSample(double v)
{
    return static_cast<int16_t>(v * 32767.0);
}

// How far the unrounded 16-bit value (the mix times 32767) can move when the tone moves by
// toneError: the tone's share is at most 1, and the product, the sum and the scaling each
// round within 2^-53 of a value below 2 (below 32768 after the scaling) in either case.
constexpr double StepSlack(double toneError)
{
    return 32767.0 * (toneError + 1.0e-15) + 1.0e-11;
}

} // namespace blend

// Fade factor 0 .. 1 of the tone for output frame n of a mix of T frames: up over the first
// L frames, down over the last L, where L is 3 s (132300 frames) or a quarter of a shorter mix
// (under 6 s). With L = 0 the factor is 1.
inline double ToneRamp(uint32_t n, uint32_t T)
{
    const uint32_t L = T >= blend::kFullRampMixFrames ? blend::kFullRampFrames : T / 4;
    if (n < L)
        return static_cast<double>(n) / static_cast<double>(L);
    if (T - n < L)
        return static_cast<double>(T - n) / static_cast<double>(L);
    return 1.0;
}

// The tone's share at music level 0 .. 32768 before the ramp: (level / 32767)^p * s + o,
// capped at 1.
double BlendGain(int level, const BlendConstants& k);

// One output frame: the music reduced by exactly the share t = ramp * gain(level) that the tone
// takes. Tone samples are in -1.0 .. 1.0; samples truncate toward zero.
Frame BlendFrame(Frame music, double toneLeft, double toneRight, int level, const BlendConstants& k,
                 double ramp);

// The same frame from the gain already worked out (BlendGain, or a LevelGain table).
inline Frame BlendFrame(Frame music, double toneLeft, double toneRight, double gain, double ramp)
{
    const double mL = music.left * blend::kSampleToUnit;
    const double mR = music.right * blend::kSampleToUnit;
    const double t = ramp * gain;
    const double outL = (1.0 - t) * mL + t * toneLeft;
    const double outR = (1.0 - t) * mR + t * toneRight;
    return Frame{blend::UnitToSample(outL), blend::UnitToSample(outR)};
}

// The same frame from the tone's share t = ramp * gain already worked out (a ramp of 1 leaves
// the share as it is).
inline Frame BlendShare(Frame music, double toneLeft, double toneRight, double share)
{
    return BlendFrame(music, toneLeft, toneRight, share, 1.0);
}

// BlendFrame from tone samples known only to within a toneError whose blend::StepSlack is
// `slack`. A sample truncates to another step only when its unrounded value crosses a whole
// number, so the frame is the exact tone's whenever both unrounded values lie further than the
// slack from every whole number: then *sure is set. Otherwise the caller blends the exact
// samples. The frame comes back by value so that it stays in a register on its way out: a
// 32-bit load of two fresh 16-bit stores would stall every frame.
inline Frame BlendFrameSure(Frame music, double toneLeft, double toneRight, double gain,
                            double ramp, double slack, bool* sure)
{
    const double mL = music.left * blend::kSampleToUnit;
    const double mR = music.right * blend::kSampleToUnit;
    const double t = ramp * gain;
    const double vL = ((1.0 - t) * mL + t * toneLeft) * 32767.0;
    const double vR = ((1.0 - t) * mR + t * toneRight) * 32767.0;
    const double wholeL = (vL + kRoundToWhole) - kRoundToWhole;
    const double wholeR = (vR + kRoundToWhole) - kRoundToWhole;
    // & rather than &&: both sides are cheap, and a loop of frames stays free of branches.
    *sure = (std::abs(vL - wholeL) > slack) & (std::abs(vR - wholeR) > slack);
    return Frame{static_cast<int16_t>(vL), static_cast<int16_t>(vR)};
}
