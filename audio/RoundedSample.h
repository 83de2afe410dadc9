#pragma once

#include "audio/Frame.h"

#include <cstddef>
#include <cstdint>

// A sample of a converted stream (full scale 1.0) to 16 bits: rounded to the nearest, ties to
// even, as lrint rounds in the default rounding mode; clamped, not wrapped; NaN gives 0. The
// scale 32768 is libswresample's own, so 16-bit samples that pass through it come back
// unchanged. Written without a call (lrint would be one) and without a branch.
inline int16_t RoundedSample(double unit)
{
    // Adding 1.5 * 2^52 rounds a value below 2^51 to a whole number, ties to even.
    constexpr double kRoundToWhole = 6755399441055744.0;
    const double v = unit * 32768.0;
    double r = (v + kRoundToWhole) - kRoundToWhole;
    r = v >= 32767.0 ? 32767.0 : r;
    r = v <= -32768.0 ? -32768.0 : r;
    r = v != v ? 0.0 : r; // NaN
    return static_cast<int16_t>(static_cast<int32_t>(r));
}

// RoundedSample of n frames of interleaved left and right samples, several to a vector
// register.
void RoundFrames(const double* samples, Frame* out, std::size_t n);
