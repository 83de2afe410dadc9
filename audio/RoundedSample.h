#pragma once

#include "audio/Frame.h"

#include <cstddef>
#include <cstdint>

// Adding 1.5 * 2^52 rounds a value below 2^51 to a whole number, ties to even, in the default
// rounding mode.
inline constexpr double kRoundToWhole = 6755399441055744.0;

// A sample of a converted stream (full scale 1.0) as a whole number of 16-bit steps: rounded to
// the nearest, ties to even, as lrint rounds in the default rounding mode; clamped, not
// wrapped; NaN gives 0. The scale 32768 is libswresample's own, so 16-bit samples that pass
// through it come back unchanged. Written without a call (lrint would be one) and without a
// branch, for a double or for a vector of them alike (in place, so that no vector crosses a
// call).
template <class T> void ToRoundedSteps(T& x)
{
    const T v = x * 32768.0;
    T r = (v + kRoundToWhole) - kRoundToWhole;
    r = v >= 32767.0 ? 32767.0 : r;
    r = v <= -32768.0 ? -32768.0 : r;
    x = v != v ? 0.0 : r; // NaN
}

// ToRoundedSteps as a 16-bit sample.
inline int16_t RoundedSample(double unit)
{
    ToRoundedSteps(unit);
    return static_cast<int16_t>(static_cast<int32_t>(unit));
}

// RoundedSample of n frames of interleaved left and right samples, several to a vector
// register.
void RoundFrames(const double* samples, Frame* out, std::size_t n);
