#pragma once

#include "audio/Frame.h"
#include "audio/FrameSource.h"

#include <array>
#include <cstdint>

// A source's frames read a block at a time and taken one by one, exactly as reads of one frame
// would give them: after a failed read the frames it delivered before the failure are taken
// first, then the failure. The reader says how far it may read ahead, so that no frame is read
// that a single read would not have reached. The block is part of the object: nothing is
// allocated on the way.
class HeldFrames
{
public:
    static constexpr uint32_t kBlock = 1024;

    // The source's next frame into out. With none held, reads min(ahead, kBlock) frames
    // (ahead >= 1: the frames the caller will take from here if nothing stops it).
    SourceError Take(FrameSource& source, uint32_t ahead, Frame& out)
    {
        if (m_nTaken == m_nHeld && Read(source, ahead) == 0)
            return m_failure;
        out = m_frames[m_nTaken++];
        return SourceError::None;
    }
    // Forget what is held: the source is closed, handed over or read elsewhere.
    void Clear();
    bool IsEmpty() const { return m_nTaken == m_nHeld && m_failure == SourceError::None; }

private:
    uint32_t Read(FrameSource& source, uint32_t ahead);

    std::array<Frame, kBlock> m_frames{};
    uint32_t m_nTaken = 0;
    uint32_t m_nHeld = 0;
    SourceError m_failure = SourceError::None; // the read that filled the block failed after it
};
