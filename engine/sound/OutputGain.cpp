#include "engine/sound/OutputGain.h"

#include <algorithm>
#include <cmath>

namespace {

// libswresample's scale between 16-bit and floating-point samples, exact for every sample.
constexpr double kFullScale = 32768.0;

// SplitMix64's finaliser: 64 well-mixed bits of any number.
uint64_t Mix64(uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// The difference of two uniform numbers in [0, 1), both drawn from `bits`: triangular over
// (-1, 1).
double Triangular(uint64_t bits)
{
    constexpr double kStep = 1.0 / 16777216.0; // 2^-24
    return static_cast<double>(bits >> 40) * kStep -
           static_cast<double>((bits >> 16) & 0xFFFFFF) * kStep;
}

int16_t ToSample(double value)
{
    return static_cast<int16_t>(std::clamp(std::floor(value + 0.5), -32768.0, 32767.0));
}

} // namespace

void OutputGain::Start(double gain, bool floats, const LimiterCurve* limiter)
{
    m_dGain = gain;
    m_pLimiter = limiter != nullptr && !limiter->Empty() ? limiter : nullptr;
    m_bFloats = floats;
    m_nFill = 0;
}

Frame OutputGain::Round(Frame frame, uint64_t at) const
{
    const double gain = GainAt(at);
    return {ToSample(frame.left * gain + Triangular(Mix64(2 * at))),
            ToSample(frame.right * gain + Triangular(Mix64(2 * at + 1)))};
}

Frame OutputGain::Append(Frame frame, uint64_t at)
{
    const double gain = GainAt(at);
    const double left = frame.left * gain;
    const double right = frame.right * gain;
    m_block[2 * m_nFill] = static_cast<float>(left / kFullScale);
    m_block[2 * m_nFill + 1] = static_cast<float>(right / kFullScale);
    ++m_nFill;
    return {ToSample(left), ToSample(right)};
}
