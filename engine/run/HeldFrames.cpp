#include "engine/run/HeldFrames.h"

#include <algorithm>

void HeldFrames::Clear()
{
    m_nTaken = 0;
    m_nHeld = 0;
    m_failure = SourceError::None;
}

uint32_t HeldFrames::Read(FrameSource& source, uint32_t ahead)
{
    m_nTaken = 0;
    m_nHeld = 0;
    if (m_failure != SourceError::None)
        return 0;
    const uint32_t n = std::clamp<uint32_t>(ahead, 1, kBlock);
    const uint64_t before = source.GetDelivered();
    m_failure = source.Read(m_frames.data(), n);
    // A source counts the frames it delivered before a failure as single reads would have.
    m_nHeld = m_failure == SourceError::None
                  ? n
                  : static_cast<uint32_t>(std::min<uint64_t>(source.GetDelivered() - before, n));
    return m_nHeld;
}
