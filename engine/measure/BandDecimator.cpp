#include "engine/measure/BandDecimator.h"

#include "platform/VectorClones.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int kHalf = BandDecimator::kTaps / 2;

// out[j] = the filter over x from j * kFactor on, for `count` outputs. Eight sums side by side:
// each stays in its order whatever the vector width, and the loop vectorises.
VELMIRA_VECTOR_CLONES void FilterOutputs(const float* __restrict taps, const float* __restrict x,
                                         float* __restrict out, size_t count)
{
    for (size_t j = 0; j < count; ++j, x += BandDecimator::kFactor) {
        float acc[8] = {};
        for (int k = 0; k < BandDecimator::kTaps; k += 8)
            for (int i = 0; i < 8; ++i)
                acc[i] += taps[k + i] * x[k + i];
        out[j] = ((acc[0] + acc[1]) + (acc[2] + acc[3])) + ((acc[4] + acc[5]) + (acc[6] + acc[7]));
    }
}

// to[i] = samples[i * stride] at full scale 1.0. A stereo frame's channel (stride 2) is
// taken four frames at a time where the processor has vectors of them: the compiler leaves
// such a loop scalar. Either way every value is exact (16 bits in a float, times 2^-15).
void Convert(const int16_t* samples, size_t stride, float* to, size_t n)
{
    constexpr float kScale = 1.0f / 32768.0f;
    size_t i = 0;
#if defined(__SSE2__)
    if (stride == 2) {
        const __m128 scale = _mm_set1_ps(kScale);
        // Each 32-bit lane holds this sample in its low half and the next one above it, so
        // the last four are left to the scalar loop: their load would end past the input.
        for (; i + 4 < n; i += 4) {
            const __m128i frames =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + 2 * i));
            const __m128i own = _mm_srai_epi32(_mm_slli_epi32(frames, 16), 16);
            _mm_storeu_ps(to + i, _mm_mul_ps(_mm_cvtepi32_ps(own), scale));
        }
    }
#endif
    for (; i < n; ++i)
        to[i] = static_cast<float>(samples[i * stride]) * kScale;
}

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
    m_held.assign(kBlock + 2 * kTaps, 0.0f);
    m_nHeld = kHalf;
}

void BandDecimator::Push(const int16_t* samples, size_t n, size_t stride, std::vector<float>& out)
{
    while (n > 0) {
        const size_t take = std::min(n, m_held.size() - m_nHeld);
        Convert(samples, stride, m_held.data() + m_nHeld, take);
        m_nHeld += take;
        m_nTaken += take;
        samples += take * stride;
        n -= take;
        Produce(out, UINT64_MAX);
    }
}

void BandDecimator::Finish(std::vector<float>& out)
{
    // Silence after the end completes every output up to the last sample.
    const uint64_t last = (m_nTaken + kFactor - 1) / kFactor;
    for (size_t silence = kTaps; silence > 0;) {
        const size_t take = std::min(silence, m_held.size() - m_nHeld);
        std::fill_n(m_held.data() + m_nHeld, take, 0.0f);
        m_nHeld += take;
        silence -= take;
        Produce(out, last);
    }
}

void BandDecimator::Produce(std::vector<float>& out, uint64_t limit)
{
    // m_held[i] is input sample m_nHeldAt + i - kHalf; output m reads the kTaps samples
    // from kFactor * m - kHalf on.
    const auto at = static_cast<size_t>(m_nNextOut * kFactor - m_nHeldAt);
    size_t count = at + kTaps <= m_nHeld ? (m_nHeld - at - kTaps) / kFactor + 1 : 0;
    if (limit != UINT64_MAX)
        count = static_cast<size_t>(std::min<uint64_t>(count, limit - std::min(limit, m_nNextOut)));
    if (count > 0) {
        const size_t first = out.size();
        out.resize(first + count);
        FilterOutputs(m_taps.data(), m_held.data() + at, out.data() + first, count);
        m_nNextOut += count;
    }
    // Keep only the samples from the next output's span on.
    const auto keepFrom = static_cast<size_t>(m_nNextOut * kFactor - m_nHeldAt);
    if (keepFrom > 0 && keepFrom <= m_nHeld) {
        std::copy(m_held.begin() + static_cast<std::ptrdiff_t>(keepFrom),
                  m_held.begin() + static_cast<std::ptrdiff_t>(m_nHeld), m_held.begin());
        m_nHeld -= keepFrom;
        m_nHeldAt += keepFrom;
    }
}
