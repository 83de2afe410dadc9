#pragma once

#include "audio/Frame.h"
#include "engine/MixReport.h"

#include <cstddef>
#include <cstdint>
#include <ebur128.h>
#include <vector>

// Measures a mix's frames as they are written: peak, full-scale samples and EBU R128
// loudness (libebur128). Frames are gathered into a fixed block and measured a block at a
// time; nothing is allocated once Start has run.
class MixMeter
{
public:
    MixMeter() = default;
    ~MixMeter();
    MixMeter(const MixMeter&) = delete;
    MixMeter& operator=(const MixMeter&) = delete;

    // A new measurement of 44100 Hz stereo frames.
    void Start();

    void Add(Frame frame)
    {
        m_block[2 * m_nFill] = frame.left;
        m_block[2 * m_nFill + 1] = frame.right;
        if (++m_nFill == kBlockFrames)
            MeasureBlock();
    }
    void Add(const Frame* frames, size_t n)
    {
        for (size_t k = 0; k < n; ++k)
            Add(frames[k]);
    }

    // The figures of every frame added (frames, peak, full scale, loudness); the entries and
    // the cancel are the caller's to fill.
    MixReport Finish();

private:
    static constexpr uint32_t kBlockFrames = 4096;

    void MeasureBlock();

    std::vector<int16_t> m_block; // interleaved left, right; sized by Start
    uint32_t m_nFill = 0;
    uint64_t m_nFrames = 0;
    int m_nPeak = 0;
    uint64_t m_nFullScale = 0;
    ebur128_state* m_pState = nullptr;
};
