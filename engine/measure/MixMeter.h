#pragma once

#include "audio/Frame.h"
#include "engine/measure/MixReport.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <ebur128.h>
#include <mutex>
#include <thread>
#include <vector>

// Measures a mix's frames as they are written: peak, full-scale samples and EBU R128
// loudness (libebur128). Frames are gathered into fixed blocks; the peak is taken on the
// caller's thread, and the loudness, which costs far more, on a thread of the meter's own,
// a block at a time, so that it runs beside the mix. Nothing is allocated once Start has run.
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
        m_pBlock[2 * m_nFill] = frame.left;
        m_pBlock[2 * m_nFill + 1] = frame.right;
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
    static constexpr uint32_t kBlockFrames = 32768;
    // Blocks between the caller and the loudness thread: the caller waits only when the
    // thread is this far behind.
    static constexpr uint32_t kRingBlocks = 4;

    // Takes the filled block's peak and hands it to the loudness thread.
    void MeasureBlock();
    // The loudness thread: measures the blocks handed to it, in order, until Stop.
    void MeasureLoudness();
    // Ends the loudness thread once it has measured every block handed to it.
    void Stop();

    std::vector<int16_t> m_ring;   // kRingBlocks blocks of interleaved left, right
    std::vector<uint32_t> m_sizes; // frames in each block handed over
    int16_t* m_pBlock = nullptr;   // the block being filled
    uint32_t m_nFill = 0;
    uint64_t m_nFrames = 0;
    int m_nPeak = 0;
    uint64_t m_nFullScale = 0;
    // The loudness thread's alone between Start and Stop.
    ebur128_state* m_pState = nullptr;

    std::mutex m_mutex;
    std::condition_variable m_changed; // a block was handed over or measured, or Stop
    uint64_t m_nHanded = 0;
    uint64_t m_nMeasured = 0;
    bool m_bClosing = false;
    std::thread m_thread;
};
