#include "engine/run/RunProgress.h"

#include "engine/run/IRenderHost.h"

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
    if (m_timeStart < 0) {
        m_timeStart = m_host.WallClockSeconds();
        m_host.SetRemainingText("---");
    }
    m_nLastShown = -1;
    m_nFrames = frames;
    m_stage = stage;
}

void RunProgress::Check(uint32_t written, int entry, uint32_t frameInEntry, uint32_t entryFrames)
{
    const int elapsed = static_cast<int>(m_host.WallClockSeconds() - m_timeStart);
    if (elapsed > m_nLastShown)
        m_host.ShowProgress(
            entry, ProgressFigures::Make(written, m_nFrames, frameInEntry, entryFrames, entry,
                                         static_cast<int>(m_params.entries.size()),
                                         m_params.entries[static_cast<size_t>(entry)].title,
                                         elapsed, m_stage));
    m_nLastShown = elapsed;
}

bool RunProgress::GoOn()
{
    if (m_host.GoOnOrStop() == IRenderHost::Answer::GoOn)
        return true;
    m_bStopAnswered = true;
    return false;
}
