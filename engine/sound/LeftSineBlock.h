#pragma once

#include <cstdint>

// The left channel's samples of the frames just ahead, made a block at a time with fast sines
// (fastsine::Sines), so close to the exact ones. The left channel is a function of the frame
// alone, so a block holds until its owner starts again. Like RightSineMemo it holds what its
// owner's state decides: two generators in the same state are equal whatever their blocks
// hold, and a copy or an assignment leaves it empty.
class LeftSineBlock
{
public:
    static constexpr uint32_t kFrames = 64;

    LeftSineBlock() = default;
    LeftSineBlock(const LeftSineBlock&) {}
    LeftSineBlock& operator=(const LeftSineBlock&)
    {
        Clear();
        return *this;
    }

    bool operator==(const LeftSineBlock&) const { return true; }

    // The sample of `frame`, if held; else null.
    const double* Find(uint32_t frame) const
    {
        return HeldFrom(frame) > 0 ? &m_values[frame - m_nFirst] : nullptr;
    }
    // How many frames from `frame` on are held (0 when it is not).
    uint32_t HeldFrom(uint32_t frame) const
    {
        return frame - m_nFirst < m_nCount ? m_nCount - (frame - m_nFirst) : 0;
    }
    // Room for the samples of frames first .. first + kFrames, which the caller fills.
    double* Refill(uint32_t first)
    {
        m_nFirst = first;
        m_nCount = kFrames;
        return m_values;
    }
    void Clear() { m_nCount = 0; }

private:
    double m_values[kFrames] = {};
    uint32_t m_nFirst = 0;
    uint32_t m_nCount = 0;
};
