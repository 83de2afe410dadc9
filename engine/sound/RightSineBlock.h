#pragma once

#include <cstdint>

// The right channel's partials for the frames just ahead at the frequency in use, made a block
// at a time with fast sines (fastsine::PartialSines), so close to the exact ones. The right
// channel restarts its time at every re-tune, so a block holds for one frequency and the frames
// it was made for. Like RightSineMemo it holds what its owner's state decides: two generators
// in the same state are equal whatever their blocks hold, and a copy or an assignment leaves
// it empty.
class RightSineBlock
{
public:
    static constexpr uint32_t kFrames = 64;
    static constexpr int kPartials = 3; // the fundamental and two harmonics

    RightSineBlock() = default;
    RightSineBlock(const RightSineBlock&) {}
    RightSineBlock& operator=(const RightSineBlock&)
    {
        Clear();
        return *this;
    }

    bool operator==(const RightSineBlock&) const { return true; }

    // Partial k (1 .. kPartials) at right frame j of `frequency`, if held; else null.
    const double* Find(double frequency, int k, uint32_t j) const
    {
        return HeldFrom(frequency, j) > 0 ? &m_values[k - 1][j - m_nFirst] : nullptr;
    }
    // How many right frames of `frequency` from j on are held (0 when j is not).
    uint32_t HeldFrom(double frequency, uint32_t j) const
    {
        return frequency == m_dFrequency && j - m_nFirst < m_nCount ? m_nCount - (j - m_nFirst) : 0;
    }
    // Room for partial k at right frames first .. first + kFrames of `frequency`, which the
    // caller fills for every partial it will ask for.
    double* Refill(double frequency, uint32_t first, int k)
    {
        m_dFrequency = frequency;
        m_nFirst = first;
        m_nCount = kFrames;
        return m_values[k - 1];
    }
    void Clear() { m_nCount = 0; }

private:
    double m_values[kPartials][kFrames] = {};
    double m_dFrequency = -1.0;
    uint32_t m_nFirst = 0;
    uint32_t m_nCount = 0;
};
