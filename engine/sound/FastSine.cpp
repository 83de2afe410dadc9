#include "engine/sound/FastSine.h"

#include "platform/VectorClones.h"

#include <cmath>
#include <cstring>

namespace {

constexpr std::size_t kLanes = 4;
using Vec = double __attribute__((vector_size(kLanes * sizeof(double))));
using Bits = unsigned long __attribute__((vector_size(kLanes * sizeof(unsigned long))));

constexpr double kTwoPi = 6.283185307179586;
constexpr double kInvPi = 0.3183098861837907;
// Adding 1.5 * 2^52 rounds a value below 2^51 to an integer, left in the low mantissa bits.
constexpr double kRound = 6755399441055744.0;
// pi = kPi1 + kPi2 + kPi3 to within 3e-33; kPi1 and kPi2 hold 25 significant bits each.
constexpr double kPi1 = 3.1415926218032837;
constexpr double kPi2 = 3.1786509424591713e-08;
constexpr double kPi3 = 1.2246467991473532e-16;
// (-1)^k / (2k + 1)!, k = 1 .. 10, each the nearest double.
constexpr double kS3 = -0.16666666666666666;
constexpr double kS5 = 0.008333333333333333;
constexpr double kS7 = -0.0001984126984126984;
constexpr double kS9 = 2.7557319223985893e-06;
constexpr double kS11 = -2.505210838544172e-08;
constexpr double kS13 = 1.6059043836821613e-10;
constexpr double kS15 = -7.647163731819816e-13;
constexpr double kS17 = 2.8114572543455206e-15;
constexpr double kS19 = -8.22063524662433e-18;
constexpr double kS21 = 1.9572941063391263e-20;

// sin x for the lanes of x; inlined into the loops below, so that no vector crosses a call.
__attribute__((always_inline)) inline void SineInPlace(Vec& x)
{
    const Vec rounded = x * kInvPi + kRound;
    const Vec q = rounded - kRound;
    const Vec r = ((x - q * kPi1) - q * kPi2) - q * kPi3;
    const Vec r2 = r * r;
    Vec p = kS21 * r2 + kS19;
    p = p * r2 + kS17;
    p = p * r2 + kS15;
    p = p * r2 + kS13;
    p = p * r2 + kS11;
    p = p * r2 + kS9;
    p = p * r2 + kS7;
    p = p * r2 + kS5;
    p = p * r2 + kS3;
    const Vec s = r + r * r2 * p;
    // sin x = (-1)^q sin r: q's lowest bit into the sign bit.
    const Bits sign = __builtin_bit_cast(Bits, rounded) << 63;
    x = __builtin_bit_cast(Vec, __builtin_bit_cast(Bits, s) ^ sign);
}

// The loops over whole vectors; the callers do the rest.
VELMIRA_VECTOR_CLONES void SineVectors(const double* x, double* out, std::size_t vectors)
{
    for (std::size_t v = 0; v < vectors; ++v) {
        Vec lanes;
        std::memcpy(&lanes, x + v * kLanes, sizeof lanes);
        SineInPlace(lanes);
        std::memcpy(out + v * kLanes, &lanes, sizeof lanes);
    }
}

// Frames first + 0, 1, 2 ... as doubles are exact (below 2^53), and so is their quotient by the
// rate as the scalar division rounds it.
VELMIRA_VECTOR_CLONES void PartialVectors(double first, double rate, double hz, double* out,
                                          std::size_t vectors)
{
    Vec frame = Vec{0.0, 1.0, 2.0, 3.0} + first;
    for (std::size_t v = 0; v < vectors; ++v) {
        Vec lanes = frame / rate * hz * kTwoPi;
        SineInPlace(lanes);
        std::memcpy(out + v * kLanes, &lanes, sizeof lanes);
        frame += static_cast<double>(kLanes);
    }
}

} // namespace

namespace fastsine {

void Sines(const double* x, double* out, std::size_t n)
{
    const std::size_t whole = n / kLanes;
    SineVectors(x, out, whole);
    const std::size_t done = whole * kLanes;
    if (done < n) {
        double in[kLanes] = {};
        double s[kLanes];
        std::memcpy(in, x + done, (n - done) * sizeof(double));
        SineVectors(in, s, 1);
        std::memcpy(out + done, s, (n - done) * sizeof(double));
    }
    // Arguments out of range (and NaN) take the library's sine.
    for (std::size_t i = 0; i < n; ++i)
        if (!(x[i] >= 0.0 && x[i] <= kMaxArgument))
            out[i] = std::sin(x[i]);
}

void PartialSines(uint32_t first, uint32_t rate, double hz, double* out, std::size_t n)
{
    if (n == 0)
        return;
    const std::size_t whole = n / kLanes;
    const double r = static_cast<double>(rate);
    const double f = hz;
    PartialVectors(static_cast<double>(first), r, f, out, whole);
    const std::size_t done = whole * kLanes;
    if (done < n) {
        double s[kLanes];
        PartialVectors(static_cast<double>(first + done), r, f, s, 1);
        std::memcpy(out + done, s, (n - done) * sizeof(double));
    }
    // The arguments grow with the frame: when the last is in range, all are.
    const double last = static_cast<double>(first + (n - 1)) / r * f * kTwoPi;
    if (!(last >= 0.0 && last <= kMaxArgument))
        for (std::size_t i = 0; i < n; ++i)
            out[i] = std::sin(static_cast<double>(first + i) / r * f * kTwoPi);
}

} // namespace fastsine
