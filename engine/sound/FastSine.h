#pragma once

#include <cstddef>
#include <cstdint>

// Sines of many arguments at once, several to a vector register, for the left channel's
// partials. A result is close to std::sin of the very same argument, not equal to it: whoever
// needs the exact value checks that the difference cannot matter and takes std::sin where it
// could (blend::BlendFrameSure).
//
// Error bound, for 0 <= x <= kMaxArgument (the tone's arguments stay below 3.7e8 rad):
//   - reduction: q = x / pi rounded, r = x - q * pi with pi in three parts, the first two of 25
//     bits, so that q * part is exact for q < 2^28; the first subtraction is exact, the others
//     round once each: |r - (x - q pi)| <= 3 * 2^-52 < 7e-16, and |r| <= pi/2 + 1e-7;
//   - sin r by its Taylor series to r^21: the first term left out is below 1.3e-18, and the
//     Horner steps round to within a few units of the last place of a result below 1: < 2e-15;
//   - std::sin itself is within one unit of the last place: 2.3e-16.
// So |Sines(x) - std::sin(x)| < 3e-15. kError states 1e-13, thirty times that, and the tests
// confirm the margin over the mix's own arguments.
namespace fastsine {

inline constexpr double kMaxArgument = 8.0e8; // rad; beyond it std::sin is taken
inline constexpr double kError = 1.0e-13;     // most |Sines(x) - std::sin(x)|

// out[i] = sin(x[i]) within kError, for i in [0, n). x and out do not overlap.
void Sines(const double* x, double* out, std::size_t n);

// The tone's sines of a partial at hz Hz for the frames first .. first + n at `rate` frames a
// second: sin((frame / rate) * hz * 2 pi), each argument worked out exactly as the tone
// generator works it out for std::sin.
void PartialSines(uint32_t first, uint32_t rate, double hz, double* out, std::size_t n);

} // namespace fastsine
