#pragma once

#include "engine/model/MixParams.h"
#include "engine/run/ProgressFigures.h"

#include <atomic>
#include <cstdint>

class IRenderHost;

// A render run's talk with its host while the frames go out: the progress figures, looked at
// on every kEvery-th frame of a pass and shown once the elapsed whole seconds have grown, and
// the host's answer whether to go on, kept once it was stop.
class RunProgress
{
public:
    // Frames between two looks at the clock.
    static constexpr uint32_t kEvery = 22050;

    // The entries of params are read as the figures name them (params outlive the progress).
    RunProgress(IRenderHost& host, const MixParams& params);

    // A run begins: no stop answered, the clock not started.
    void Reset();
    // A pass of `frames` output frames begins. The clock starts with the first pass, and the
    // time-left field shows "---" then.
    void BeginPass(uint32_t frames, RunStage stage);
    // After `written` frames of the pass, the next in the own part of `entry` at frameInEntry
    // of entryFrames (entry past the last: the tail's part): the figures, when a whole second
    // went by since the last look.
    void Check(uint32_t written, int entry, uint32_t frameInEntry, uint32_t entryFrames);

    // Asks the host; false when it answered stop. From any thread.
    bool GoOn();
    bool StopAnswered() const { return m_bStopAnswered; }

private:
    IRenderHost& m_host;
    const MixParams& m_params;
    std::atomic<bool> m_bStopAnswered{false};
    int64_t m_timeStart = -1; // wall clock, whole seconds; -1 before the first pass
    int m_nLastShown = -1;    // elapsed seconds at the last look
    uint32_t m_nFrames = 0;   // of the pass
    RunStage m_stage = RunStage::Writing;
};
