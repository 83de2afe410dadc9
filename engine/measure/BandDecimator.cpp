#include "engine/measure/BandDecimator.h"

#include <cmath>
#include <numbers>

namespace {

constexpr int kHalf = BandDecimator::kTaps / 2;

} // namespace

BandDecimator::BandDecimator() : m_taps(kTaps)
{
    // A Blackman-windowed sinc cut at half the output rate: the pass band's edge and the
    // lowest frequency folding into it (the output rate less kPassHz) lie either side of it
    // by the window's transition.
    const double cut = 0.5 / kFactor; // cycles a sample
    const double pi = std::numbers::pi;
    double sum = 0.0;
    for (int k = 0; k < kTaps; ++k) {
        const double x = k - (kTaps - 1) / 2.0;
        const double sinc = std::sin(2.0 * pi * cut * x) / (pi * x);
        const double w = 0.42 - 0.5 * std::cos(2.0 * pi * (k + 0.5) / kTaps) +
                         0.08 * std::cos(4.0 * pi * (k + 0.5) / kTaps);
        m_taps[k] = static_cast<float>(sinc * w);
        sum += sinc * w;
    }
    for (float& t : m_taps)
        t = static_cast<float>(t / sum);
    // Output m centres on input kFactor * m: its span starts kHalf before, in silence at first.
    m_held.assign(kHalf, 0.0f);
}

void BandDecimator::Push(const int16_t* samples, size_t n, size_t stride, std::vector<float>& out)
{
    constexpr float kScale = 1.0f / 32768.0f;
    const size_t at = m_held.size();
    m_held.resize(at + n);
    for (size_t i = 0; i < n; ++i)
        m_held[at + i] = static_cast<float>(samples[i * stride]) * kScale;
    m_nTaken += n;
    Produce(out, UINT64_MAX);
}

void BandDecimator::Finish(std::vector<float>& out)
{
    // Silence after the end completes every output up to the last sample.
    m_held.resize(m_held.size() + kTaps, 0.0f);
    Produce(out, (m_nTaken + kFactor - 1) / kFactor);
}

void BandDecimator::Produce(std::vector<float>& out, uint64_t limit)
{
    // m_held[i] is input sample m_nHeldAt + i - kHalf; output m reads the kTaps samples
    // from kFactor * m - kHalf on.
    while (m_nNextOut < limit) {
        const size_t at = static_cast<size_t>(m_nNextOut * kFactor - m_nHeldAt);
        if (at + kTaps > m_held.size())
            break;
        const float* x = m_held.data() + at;
        // Eight sums side by side: each stays in its order, and the loop vectorises.
        float acc[8] = {};
        for (int k = 0; k < kTaps; k += 8)
            for (int j = 0; j < 8; ++j)
                acc[j] += m_taps[k + j] * x[k + j];
        out.push_back(((acc[0] + acc[1]) + (acc[2] + acc[3])) +
                      ((acc[4] + acc[5]) + (acc[6] + acc[7])));
        ++m_nNextOut;
    }
    // Keep only the span the next output needs.
    const uint64_t keepFrom = m_nNextOut * kFactor;
    if (keepFrom > m_nHeldAt + 65536) {
        const auto drop = static_cast<std::ptrdiff_t>(keepFrom - m_nHeldAt);
        m_held.erase(m_held.begin(), m_held.begin() + drop);
        m_nHeldAt = keepFrom;
    }
}
