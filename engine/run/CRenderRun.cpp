#include "engine/run/CRenderRun.h"

#include "engine/model/MixPlan.h"
#include "engine/run/ChunkProducer.h"
#include "engine/run/IRenderHost.h"
#include "engine/run/OneThreadProducer.h"
#include "engine/sound/BlendConstants.h"
#include "engine/text/SourceMessages.h"
#include "engine/text/StringTable.h"
#include "platform/FileError.h"
#include "platform/OutputPath.h"

#include <algorithm>

namespace {

// The message of id with the system's reason on a line of its own.
std::string WithReason(int id, int error)
{
    std::string reason = FileErrorText(error);
    if (!reason.empty() && reason[0] >= 'a' && reason[0] <= 'z')
        reason[0] = static_cast<char>(reason[0] - 'a' + 'A');
    return std::string(LoadString(id)) + "\n" + reason;
}

} // namespace

CRenderRun::CRenderRun(IRenderHost& host) : m_host(host)
{
}

std::string CRenderRun::GetEntryName(int i) const
{
    return m_params.entries[static_cast<size_t>(i)].title;
}

void CRenderRun::RunMix()
{
    m_bRunning = true;
    m_bCancelled = false;
    m_bReported = false;
    m_bKept = false;
    m_failedPath.clear();
    m_progress.Reset();
    m_report = MixReport();
    m_loudness.reset();
    m_limiter.Clear();
    // What takes time to set up (the gain table, the workers' threads and chunks) is done
    // before the clock starts, so that the first figures show no second gone by.
    m_gain.Fill(BlendConstants::FromSound(m_params.sound));
    if (m_params.loudnessLufs && MeasureWholeMix() != 0) {
        m_bRunning = false;
        return;
    }
    const uint32_t end = m_params.toFrame != 0 && m_params.toFrame < m_params.totalFrames
                             ? m_params.toFrame
                             : m_params.totalFrames;
    m_pass.first = std::min(m_params.fromFrame, end);
    m_pass.frames = end - m_pass.first;
    StartProducer();
    const int error = m_output.Create(
        m_params, m_pass.first, m_pass.frames,
        m_loudness ? std::optional<double>(m_loudness->Factor()) : std::nullopt, &m_limiter);
    if (error != 0) {
        Report(IDS_CANNOT_CREATE_OUTPUT, WithReason(IDS_CANNOT_CREATE_OUTPUT, error));
        m_bRunning = false;
        m_pProducer.reset();
        return;
    }
    const int failed =
        RunPass(m_params.loudnessLufs ? RunStage::WritingMeasured : RunStage::Writing);
    if (m_progress.StopAnswered())
        m_bCancelled = true;
    if (failed != 0) {
        // Already reported.
        m_bRunning = false;
        m_output.Discard();
        return;
    }
    FinishOutput();
}

// The whole mix, rendered and measured without writing a frame: its integrated loudness and
// true peak give the one gain that brings it to the target. 1 after a failure (reported)
// or a stop: nothing was written either way.
int CRenderRun::MeasureWholeMix()
{
    m_pass.first = 0;
    m_pass.frames = m_params.totalFrames;
    m_profile.Reset(m_pass.frames);
    m_output.StartMeasuring(m_params.jobs, m_profile);
    StartProducer();
    const int failed = RunPass(RunStage::Measuring);
    double truePeak = 0.0;
    const MixReport measured = m_output.FinishMeasuring(truePeak);
    if (failed != 0 || m_progress.StopAnswered()) {
        m_bCancelled = m_progress.StopAnswered();
        return 1;
    }
    m_loudness = LoudnessTarget{*m_params.loudnessLufs, m_params.truePeakDbtp}.PlanFor(
        measured.integratedLufs, truePeak, m_profile, m_limiter);
    m_profile = PeakProfile(); // the curve holds what the writing needs
    return 0;
}

void CRenderRun::StartProducer()
{
    const MixProducer::Parts parts{m_params, m_gain, m_music, m_output, m_progress, m_pass};
    if (m_params.jobs > 1)
        m_pProducer = std::make_unique<ChunkProducer>(parts);
    else
        m_pProducer = std::make_unique<OneThreadProducer>(parts);
}

// The music is walked from joint to joint, the producer making the frames up to each. The
// clock starts with the first pass.
int CRenderRun::RunPass(RunStage stage)
{
    m_progress.BeginPass(m_pass.frames, stage);
    m_pass.written = 0;
    // The total is tested before a frame is produced too: a total of 0 writes none.
    m_pass.going = m_pass.frames > 0;
    int failed = m_pass.going ? Settle(m_pProducer->Place()) : 0;
    while (failed == 0 && m_pass.going && !m_music.AtEnd()) {
        if (!m_music.PartDone())
            failed = Settle(m_pProducer->Produce());
        else if (!m_music.BeginNext())
            failed = MusicFailed();
        else if (!m_music.AtEnd())
            m_pProducer->BeganPart();
    }
    if (Settle(m_pProducer->Finish()) != 0)
        failed = 1;
    m_pProducer.reset();
    m_music.Close();
    return failed;
}

void CRenderRun::FinishOutput()
{
    m_bRunning = false;
    int failed = m_output.Finish(m_pass.written);
    if (failed != 0 && KeepFramesOfACancel())
        failed = m_output.Finish(m_pass.written);
    int error = 0;
    if (!m_output.Close(failed != 0, error)) {
        Report(IDS_CANNOT_WRITE_OUTPUT, WithReason(IDS_CANNOT_WRITE_OUTPUT, error));
        return;
    }
    m_bKept = true;
    MakeReport();
    if (!m_bCancelled)
        m_host.HideAndShowCompletion(m_report);
}

void CRenderRun::MakeReport()
{
    m_report = m_output.TakeReport();
    // A write cut short by a cancel keeps only the frames that reached the file.
    m_report.frames = m_pass.written;
    m_report.cancelled = m_bCancelled;
    if (m_params.loudnessLufs) {
        m_report.targetLufs = m_params.loudnessLufs;
        m_report.ceilingDbtp = m_params.truePeakDbtp;
        m_report.targetApplied = m_loudness.has_value();
        if (m_loudness) {
            m_report.gainDb = m_loudness->gainDb;
            m_report.ceilingHeld = m_loudness->held;
            m_report.limiterSeconds = m_loudness->limitedSeconds;
            m_report.limiterDeepestDb = m_loudness->deepestDb;
            m_report.targetShortfallDb = m_loudness->shortfallDb;
        }
    }
    for (const CuePoint& cue : EntryCues(m_params.entries, m_params.fadeSeconds))
        if (cue.frame < m_pass.written)
            m_report.entries.push_back({cue.frame, cue.label});
}

// A failed write: the host may confirm a stop that came with it (the file-size limit's
// signal). Then the whole frames that reached the file are kept, and the run ends as a
// cancelled one. True when so.
bool CRenderRun::KeepFramesOfACancel()
{
    if (m_progress.GoOn())
        return false;
    m_bCancelled = true;
    m_pass.going = false;
    const int64_t kept = m_output.KeepWrittenFrames(m_pass.written);
    if (kept < 0)
        return false;
    m_pass.written = static_cast<uint32_t>(kept);
    return true;
}

int CRenderRun::Settle(MixProducer::Outcome outcome)
{
    switch (outcome) {
    case MixProducer::Outcome::Going:
        return 0;
    case MixProducer::Outcome::MusicFailed:
        return MusicFailed();
    case MixProducer::Outcome::WriteFailed:
        return WriteFailed();
    }
    return 0;
}

void CRenderRun::Report(int id, const std::string& text)
{
    if (m_bReported)
        return;
    m_bReported = true;
    m_host.ShowMessage(id, text, m_failedPath);
}

// The music stopped: the message names the entry and the reason.
int CRenderRun::MusicFailed()
{
    const MusicFailure& failure = m_music.Failure();
    const PlaylistEntry& entry = m_params.entries[static_cast<size_t>(failure.entry)];
    m_failedPath = entry.path;
    if (failure.failure.error == SourceError::Changed) {
        Report(IDS_INPUT_CHANGED, LoadString(IDS_INPUT_CHANGED) + entry.path);
    } else if (failure.opening) {
        // The message names the entry as its text does after the time: two spaces, the title.
        const std::string text = entry.Text();
        Report(IDS_CANNOT_OPEN_INPUT,
               std::string(LoadString(IDS_CANNOT_OPEN_INPUT)) + text.substr(10));
    } else {
        Report(IDS_CANNOT_READ_INPUT, std::string(LoadString(IDS_CANNOT_READ_INPUT)) + " " +
                                          entry.title + ": " + SourceFailureText(failure.failure));
    }
    return 1;
}

// 0 when the failure ends the run as a cancel (the frame in hand is not counted).
int CRenderRun::WriteFailed()
{
    if (KeepFramesOfACancel())
        return 0;
    Report(IDS_CANNOT_WRITE_OUTPUT,
           WithReason(IDS_CANNOT_WRITE_OUTPUT, m_output.Sink()->GetError()));
    return 1;
}
