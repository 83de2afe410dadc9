#include "engine/sound/NoiseGenerator.h"

#include <algorithm>

namespace {

// SplitMix64's finaliser: consecutive inputs give unrelated outputs.
uint64_t Mix64(uint64_t z)
{
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Scales that bring each color's RMS to NoiseGenerator::kRms, for white input uniform in
// -1 .. 1 (RMS 1 / sqrt 3).
constexpr double kWhiteScale = 0.4330127018922193; // kRms sqrt 3
// Brown noise: a leaky integrator, its corner at (1 - kBrownPole) 44100 / 2 pi = 14 Hz; its RMS
// is that of its input / sqrt(1 - kBrownPole^2).
constexpr double kBrownPole = 0.998;
constexpr double kBrownScale = 0.02737243138634199; // kRms sqrt(3 (1 - kBrownPole^2))
constexpr double kPinkScale = 0.1419;               // measured over ten million frames

} // namespace

void NoiseGenerator::Next(uint32_t n, double* left, double* right)
{
    if (!m_bPlaced || n != m_nNext || n % kBlockFrames == 0)
        Place(n);
    const double wl = White(n, 0);
    const double wr = White(n, 1);
    *left = std::clamp(Color(m_left, wl), -1.0, 1.0);
    *right = std::clamp(Color(m_right, wr), -1.0, 1.0);
    m_nNext = n + 1;
}

void NoiseGenerator::Place(uint32_t n)
{
    m_left = Channel();
    m_right = Channel();
    const uint32_t block = n - n % kBlockFrames;
    for (uint32_t k = block > kWarmUp ? block - kWarmUp : 0; k < n; ++k) {
        Color(m_left, White(k, 0));
        Color(m_right, White(k, 1));
    }
    m_nNext = n;
    m_bPlaced = true;
}

double NoiseGenerator::White(uint32_t n, int channel) const
{
    const uint64_t bits = Mix64((uint64_t{n} << 1) | static_cast<uint64_t>(channel));
    // The top 53 bits as a fraction 0 .. 1, then -1 .. 1.
    return static_cast<double>(bits >> 11) * 0x1.0p-52 - 1.0;
}

double NoiseGenerator::Color(Channel& c, double white) const
{
    double* b = c.b;
    switch (m_color) {
    case NoiseColor::Off:
        return 0.0;
    case NoiseColor::White:
        return white * kWhiteScale;
    case NoiseColor::Pink: {
        // Paul Kellett's filter: within 0.05 dB of -3 dB an octave above 9 Hz at 44.1 kHz.
        b[0] = 0.99886 * b[0] + white * 0.0555179;
        b[1] = 0.99332 * b[1] + white * 0.0750759;
        b[2] = 0.96900 * b[2] + white * 0.1538520;
        b[3] = 0.86650 * b[3] + white * 0.3104856;
        b[4] = 0.55000 * b[4] + white * 0.5329522;
        b[5] = -0.7616 * b[5] - white * 0.0168980;
        const double pink = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + white * 0.5362;
        b[6] = white * 0.115926;
        return pink * kPinkScale;
    }
    case NoiseColor::Brown:
        b[0] = kBrownPole * b[0] + white;
        return b[0] * kBrownScale;
    }
    return 0.0;
}
