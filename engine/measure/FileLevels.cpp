#include "engine/measure/FileLevels.h"

void FileLevels::Add(const Frame* frames, size_t n)
{
    for (size_t k = 0; k < n; ++k, ++m_nFrames) {
        const int32_t magnitude = LevelFollower::Magnitude(frames[k]);
        if (m_nFrames % kEnvelopeStep == 0) {
            m_firsts.push_back(static_cast<uint16_t>(magnitude));
            m_sums.push_back(0);
        }
        m_sums.back() += static_cast<uint32_t>(magnitude);
    }
}

size_t FileLevels::GetBytes() const
{
    return m_sums.size() * sizeof(uint32_t) + m_firsts.size() * sizeof(uint16_t);
}

void FileLevels::PartLevels(uint64_t start, uint32_t steps, uint16_t* out) const
{
    const size_t first = static_cast<size_t>(start / kEnvelopeStep);
    // The follower's window after the part's frame s * step holds the frames
    // max(0, (s - W) * step + 1) .. s * step of the part: the whole steps before step s (the
    // last W of them), less the first frame of the oldest when there are W, plus step s's first
    // frame.
    uint64_t stepsSum = 0;
    for (uint32_t s = 0; s < steps; ++s) {
        const size_t b = first + s;
        if (s > 0)
            stepsSum += m_sums[b - 1];
        if (s > kWindowSteps)
            stepsSum -= m_sums[b - 1 - kWindowSteps];
        uint64_t window = stepsSum + m_firsts[b];
        if (s >= kWindowSteps)
            window -= m_firsts[b - kWindowSteps];
        out[s] = static_cast<uint16_t>(window / LevelFollower::kSlots);
    }
}
