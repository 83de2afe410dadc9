#pragma once

#include "audio/Frame.h"
#include "engine/measure/KWeighting.h"
#include "engine/measure/PeakProfile.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <ebur128.h>
#include <mutex>
#include <thread>
#include <vector>

// The true peak of a mix (EBU R128, libebur128's four-times oversampling), measured on
// several threads: the frames, added in order, are cut into stretches, and each stretch is
// measured by whichever thread is free, after the frames just before it, so that it reads
// exactly as one pass over the whole mix reads it. Given a profile, it keeps each short
// block's peak and energy there too. Nothing is allocated once Start has run.
class TruePeakMeter
{
public:
    TruePeakMeter() = default;
    ~TruePeakMeter();
    TruePeakMeter(const TruePeakMeter&) = delete;
    TruePeakMeter& operator=(const TruePeakMeter&) = delete;

    // A new measurement of 44100 Hz stereo frames on `threads` threads; `profile`, when
    // given, sized for the frames to come, takes the blocks' figures.
    void Start(int threads, PeakProfile* profile = nullptr);

    void Add(Frame frame)
    {
        int16_t* slot = m_pFilling + 2 * (kHistoryFrames + m_nFill);
        slot[0] = frame.left;
        slot[1] = frame.right;
        if (++m_nFill == kStretchFrames)
            HandOver();
    }
    void Add(const Frame* frames, size_t n)
    {
        for (size_t k = 0; k < n; ++k)
            Add(frames[k]);
    }

    // The largest true peak of either channel of every frame added, full scale 1.0 (a
    // sample of 32768); 0 for none or silence.
    double Finish();

private:
    static constexpr uint32_t kStretchFrames = 65536;
    // Frames before a stretch that fill the oversampling filter's memory (it remembers 13).
    static constexpr uint32_t kHistoryFrames = 32;
    // Stretches handed over and waiting, per thread.
    static constexpr uint32_t kSlotsPerThread = 2;

    struct Slot
    {
        // Interleaved left and right: kHistoryFrames before the stretch, then the stretch.
        std::vector<int16_t> samples;
        uint32_t history = 0; // of them, the frames before the stretch
        uint32_t count = 0;   // the stretch's frames
        uint64_t first = 0;   // the stretch's first frame in the measurement
        bool busy = false;    // handed over and not yet measured
    };

    // Hands the filled stretch to the threads and starts the next one after it.
    void HandOver();
    void Measure(ebur128_state* state);
    // Adds a stretch's frames (its history before `samples`) a profile block at a time,
    // keeping each block's figures, the energies through the threads' `weighting` of left
    // and right; the stretch's true peak.
    double Profile(ebur128_state* state, KWeighting (&weighting)[2], const int16_t* samples,
                   const Slot& slot);
    void Stop();

    std::vector<Slot> m_slots;
    int16_t* m_pFilling = nullptr; // the slot being filled, its history first
    uint32_t m_nFill = 0;
    uint32_t m_nHistory = 0; // frames before the slot being filled (none at the mix's start)

    std::mutex m_mutex;
    std::condition_variable m_changed; // a stretch was handed over or measured, or Stop
    uint64_t m_nHanded = 0;            // stretches handed over
    uint64_t m_nTaken = 0;             // of them, taken by a thread
    bool m_bClosing = false;
    double m_dPeak = 0.0;
    PeakProfile* m_pProfile = nullptr;
    std::vector<ebur128_state*> m_states; // one per thread
    std::vector<std::thread> m_threads;
};
