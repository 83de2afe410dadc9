/*
 * Keeps a run's wall clock across its passes and passes progress figures and stop questions on to
 * the host.
 */
#include "engine/run/RunProgress.h"

#include "engine/run/IRenderHost.h"
#include "engine/text/StringTable.h"

#include <algorithm>

RunProgress::RunProgress(IRenderHost& host, const MixParams& params)
    : m_host(host), m_params(params)
{
}

void RunProgress::Reset()
{
    m_bStopAnswered = false;
    m_timeStart = -1;
}

void RunProgress::BeginPass(uint32_t frames, RunStage stage)
{
    // Only the first pass after Reset starts the clock, so elapsed time spans every pass of the
    // run.
    if (m_timeStart < 0) {
        m_timeStart = m_host.WallClockSeconds();
        m_host.SetRemainingText("---");
    }
    // Resetting this makes the first Check of each pass always show.
    m_nLastShown = -1;
    m_nFrames = frames;
    m_stage = stage;
}

void RunProgress::Check(uint32_t written, int entry, uint32_t frameInEntry, uint32_t entryFrames)
{
    const int elapsed = static_cast<int>(m_host.WallClockSeconds() - m_timeStart);
    const int count = static_cast<int>(m_params.entries.size());
    // In the tail the files are all done: the last one is counted, the tail named.
    const bool tail = entry >= count;
    // Elapsed is truncated to whole seconds: after showing at 3, a look at 3.7 s shows nothing.
    if (elapsed > m_nLastShown)
        m_host.ShowProgress(
            entry, ProgressFigures::Make(written, m_nFrames, frameInEntry, entryFrames,
                                         std::min(entry, count - 1), count,
                                         tail ? LoadString(IDS_TAIL_PART)
                                              : m_params.entries[static_cast<size_t>(entry)].title,
                                         elapsed, m_stage));
    m_nLastShown = elapsed;
}

bool RunProgress::GoOn()
{
    if (m_host.GoOnOrStop() == IRenderHost::Answer::GoOn)
        return true;
    // The stop answer stays set, and it is atomic because workers ask from several threads.
    m_bStopAnswered = true;
    return false;
}
