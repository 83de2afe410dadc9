#include "engine/run/CRenderRun.h"

#include "engine/run/IRenderHost.h"
#include "engine/run/MixCursor.h"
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
    m_bStopAnswered = false;
    m_report = MixReport();
    m_loudness = LoudnessTarget::Gain();
    // What takes time to set up (the gain table, the workers' threads and chunks) is done
    // before the clock starts, so that the first figures show no second gone by.
    m_gain.Fill(BlendConstants::FromSound(m_params.sound));
    m_timeStart = -1;
    m_stage = RunStage::Writing;
    if (m_params.loudnessLufs) {
        if (MeasureWholeMix() != 0) {
            m_bRunning = false;
            return;
        }
        m_stage = RunStage::WritingMeasured;
    }
    const uint32_t end = m_params.toFrame != 0 && m_params.toFrame < m_params.totalFrames
                             ? m_params.toFrame
                             : m_params.totalFrames;
    m_nFirstFrame = std::min(m_params.fromFrame, end);
    m_nOutFrames = end - m_nFirstFrame;
    StartWorkers();
    const int error = m_output.Create(
        m_params, m_nFirstFrame, m_nOutFrames,
        m_params.loudnessLufs ? std::optional<double>(m_loudness.Factor()) : std::nullopt);
    if (error != 0) {
        Report(IDS_CANNOT_CREATE_OUTPUT, WithReason(IDS_CANNOT_CREATE_OUTPUT, error));
        m_bRunning = false;
        m_pWorkers.reset();
        return;
    }
    const int failed = RunPass();
    if (m_bStopAnswered)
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
    m_stage = RunStage::Measuring;
    m_nFirstFrame = 0;
    m_nOutFrames = m_params.totalFrames;
    m_output.StartMeasuring(m_params.jobs);
    StartWorkers();
    const int failed = RunPass();
    double truePeak = 0.0;
    const MixReport measured = m_output.FinishMeasuring(truePeak);
    if (failed != 0 || m_bStopAnswered) {
        m_bCancelled = m_bStopAnswered;
        return 1;
    }
    m_loudness = LoudnessTarget{*m_params.loudnessLufs, m_params.truePeakDbtp}.GainFor(
        measured.integratedLufs, truePeak);
    return 0;
}

void CRenderRun::StartWorkers()
{
    if (m_params.jobs > 1)
        m_pWorkers = std::make_unique<RenderWorkers>(
            m_params.jobs, m_params.jobs * kChunksPerWorker + 1, kChunkFrames, m_gain,
            m_params.totalFrames, [this] { return AskHost(); });
}

// One pass over the mix's frames [m_nFirstFrame, m_nFirstFrame + m_nOutFrames), from the
// workers (when any) to WriteOut. 1 after a failure (reported). The clock starts with the
// first pass.
int CRenderRun::RunPass()
{
    m_bRunning = true;
    if (m_timeStart < 0) {
        m_timeStart = m_host.WallClockSeconds();
        m_host.SetRemainingText("---");
    }
    m_nLastShown = -1;
    m_nTotalCount = 0;
    StartTone();
    m_nFilling = 0;
    m_nWritten = 0;
    m_nQueued = 0;
    m_bGap = false;

    // The total is tested before a frame is produced too: a total of 0 writes none.
    if (m_nTotalCount >= m_nOutFrames)
        m_bRunning = false;
    int failed = m_bRunning ? PlaceMusic() : 0;
    while (failed == 0 && m_bRunning && !m_music.AtEnd()) {
        if (!m_music.PartDone())
            failed = m_pWorkers != nullptr ? QueueFrames() : ProduceFrames();
        else if (!m_music.BeginNext())
            failed = MusicFailed();
        else if (!m_music.AtEnd())
            BeganPart();
    }
    // The frames read before a failure are written as the one-thread run writes them.
    if (m_pWorkers != nullptr && FlushChunks() != 0)
        failed = 1;
    m_pWorkers.reset();
    m_pWindow.reset();
    m_music.Close();
    return failed;
}

// The music stands at the pass's first frame as the whole run stands there: for an excerpt,
// the music of the level follower's window before it read again (into the first chunk's
// window in a run in parts). 1 after a failure (reported).
int CRenderRun::PlaceMusic()
{
    MixMusic::Options options;
    // In a run in parts, music that takes decoding is decoded on a thread of its own ahead of
    // the reader, beside the workers.
    options.readAhead = m_pWorkers != nullptr;
    const bool excerpt = m_nFirstFrame > 0;
    if (!m_music.Place(m_params.entries, m_params.fadeSeconds, m_nFirstFrame,
                       excerpt ? LevelFollower::kSlots : 0, options))
        return MusicFailed();
    if (m_music.AtEnd())
        return 0;
    if (!excerpt) {
        BeganPart();
        return 0;
    }
    m_level.Reset();
    const uint32_t window = m_music.Lead();
    if (m_pWorkers != nullptr) {
        m_pWindow = std::make_unique<RenderChunk>(LevelFollower::kSlots);
        m_pWindow->Begin(0, m_tone, nullptr,
                         {0, m_music.Entry(), m_music.FrameInEntry(), m_music.EntryFrames()});
    }
    for (uint32_t read = 0; read < window;) {
        const uint32_t want = std::min(window - read, kAhead);
        Frame* into = m_pWindow != nullptr ? m_pWindow->Tail() : m_musicAhead.data();
        const uint32_t n = m_music.Read(into, want);
        if (n == 0)
            return MusicFailed();
        if (m_pWindow != nullptr)
            m_pWindow->Appended(n);
        else
            for (uint32_t k = 0; k < n; ++k)
                m_level.Push(into[k]);
        read += n;
    }
    return 0;
}

// The own part of the entry the music has come to begins: the level follower starts afresh.
void CRenderRun::BeganPart()
{
    m_level.Reset();
    if (m_pWorkers != nullptr)
        FillingChunk().BeginEntry(m_music.Entry(), m_music.EntryFrames());
}

void CRenderRun::StartTone()
{
    MixCursor::PlaceTone(m_tone, m_params, m_nFirstFrame);
}

void CRenderRun::FinishOutput()
{
    m_bRunning = false;
    int failed = m_output.Finish(m_nTotalCount);
    if (failed != 0 && KeepFramesOfACancel())
        failed = m_output.Finish(m_nTotalCount);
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
    m_report.frames = m_nTotalCount;
    m_report.cancelled = m_bCancelled;
    if (m_params.loudnessLufs) {
        m_report.targetLufs = m_params.loudnessLufs;
        m_report.ceilingDbtp = m_params.truePeakDbtp;
        m_report.gainDb = m_loudness.db;
        m_report.ceilingHeld = m_loudness.ceilingHeld;
    }
    for (const CuePoint& cue : EntryCues(m_params.entries, m_params.fadeSeconds))
        if (cue.frame < m_nTotalCount)
            m_report.entries.push_back({cue.frame, cue.label});
}

// A failed write: the host may confirm a stop that came with it (the file-size limit's
// signal). Then the whole frames that reached the file are kept, and the run ends as a
// cancelled one. True when so.
bool CRenderRun::KeepFramesOfACancel()
{
    if (AskHost())
        return false;
    m_bCancelled = true;
    m_bRunning = false;
    const int64_t kept = m_output.KeepWrittenFrames(m_nTotalCount);
    if (kept < 0)
        return false;
    m_nTotalCount = static_cast<uint32_t>(kept);
    return true;
}

// The one-thread run's next frames: up to kAhead of them, no further than the next joint or
// the pass's end, worked out first and then written and told to the host one by one, exactly
// as frame after frame: a stop answered after a frame drops the frames after it, and a read
// that failed is told once the frames before it are out.
int CRenderRun::ProduceFrames()
{
    const int i = m_music.Entry();
    const uint32_t first = m_music.FrameInEntry();
    const uint32_t entryFrames = m_music.EntryFrames();
    const uint32_t good =
        m_music.Read(m_musicAhead.data(), std::min(kAhead, m_nOutFrames - m_nTotalCount));
    const uint32_t firstTone = m_tone.FrameNumber();
    m_tone.NextFramesRough(m_toneLeft.data(), m_toneRight.data(), m_tonePlaces.data(), good);
    for (uint32_t k = 0; k < good; ++k) {
        m_level.Push(m_musicAhead[k]);
        m_shares[k] = ToneRamp(m_nFirstFrame + m_nTotalCount + k, m_params.totalFrames) *
                      m_gain.Get(m_level.GetLevel());
    }
    RenderChunk::BlendTone(m_tone, m_musicAhead.data(), m_toneLeft.data(), m_toneRight.data(),
                           firstTone, m_tonePlaces.data(), m_shares.data(), m_ahead.data(), good);
    // The counters are read from locals and stored for whoever looks at them: the host's
    // answer is a call the compiler cannot see into, after which every member would be read
    // from memory again, frame after frame.
    const bool plain = m_output.IsPlain();
    MixMeter* const meter = m_output.ReportMeter();
    const uint32_t outFrames = m_nOutFrames;
    OutputSink* const sink = m_output.Sink(); // none yet while the mix is measured
    const std::string& name = m_params.entries[static_cast<size_t>(i)].title;
    uint32_t total = m_nTotalCount;
    bool running = m_bRunning;
    for (uint32_t k = 0; k < good && running; ++k) {
        const Frame out = m_ahead[k];
        if (plain) {
            if (sink->WriteFrame(out) != 0)
                return WriteFailed();
            if (meter != nullptr)
                meter->Add(out);
        } else if (WriteOut(&out, 1) != 1) {
            return WriteFailed();
        }
        if (total % kProgressEvery == 0)
            CheckProgress(i, name, first + k, entryFrames);
        m_nTotalCount = ++total;
        if (!AskHost() || total >= outFrames) {
            running = false;
            m_bRunning = false;
        }
    }
    if (m_music.Failed() && m_bRunning)
        return MusicFailed();
    return 0;
}

void CRenderRun::CheckProgress(int i, const std::string& name, uint32_t frameInEntry,
                               uint32_t entryFrames)
{
    const int elapsed = static_cast<int>(m_host.WallClockSeconds() - m_timeStart);
    if (elapsed > m_nLastShown)
        m_host.ShowProgress(i, ProgressFigures::Make(m_nTotalCount, m_nOutFrames, frameInEntry,
                                                     entryFrames, i,
                                                     static_cast<int>(m_params.entries.size()),
                                                     name, elapsed, m_stage));
    m_nLastShown = elapsed;
}

// Frames of the mix on their way out, in order (RunOutput::Write).
size_t CRenderRun::WriteOut(const Frame* frames, size_t n)
{
    return m_output.Write(frames, n, uint64_t{m_nFirstFrame} + m_nTotalCount);
}

bool CRenderRun::AskHost()
{
    if (m_host.GoOnOrStop() == IRenderHost::Answer::GoOn)
        return true;
    m_bStopAnswered = true;
    return false;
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

RenderChunk& CRenderRun::FillingChunk()
{
    RenderChunk& chunk = m_pWorkers->Chunk(m_nFilling);
    if (!chunk.IsBegun()) {
        const RenderChunk* previous =
            m_nFilling > 0 ? &m_pWorkers->Chunk(m_nFilling - 1) : m_pWindow.get();
        chunk.Begin(m_nFirstFrame + m_nQueued, m_tone, previous,
                    {0, m_music.Entry(), m_music.FrameInEntry(), m_music.EntryFrames()});
    }
    return chunk;
}

// Reads the music of the next frames into the chunk being filled: up to the chunk's end, the
// next joint or the pass's end.
int CRenderRun::QueueFrames()
{
    RenderChunk& chunk = FillingChunk();
    const int i = m_music.Entry();
    const uint32_t first = m_music.FrameInEntry();
    const uint32_t n = m_music.Read(chunk.Tail(), std::min(chunk.Room(), m_nOutFrames - m_nQueued));
    // The first figures go out as the first frames are read, as early as the one-thread run
    // shows them: nothing is written yet either way.
    if (m_nQueued == 0 && n > 0)
        CheckProgress(i, m_params.entries[static_cast<size_t>(i)].title, first,
                      m_music.EntryFrames());
    chunk.Appended(n);
    m_nQueued += n;
    // After a failed read the frames before the failing one still go out, as with one job.
    if (m_music.Failed())
        return MusicFailed();
    if (m_nQueued >= m_nOutFrames)
        m_bRunning = false;
    return chunk.IsFull() ? SubmitChunk() : 0;
}

int CRenderRun::SubmitChunk()
{
    m_tone.Skip(m_pWorkers->Chunk(m_nFilling).Count());
    m_pWorkers->Submit(m_nFilling++);
    // The workers ask the host as they render, so a stop comes after frames were rendered
    // (the reader is held only by the ring).
    if (m_pWorkers->IsStopped()) {
        m_bRunning = false;
        return 0;
    }
    // Whatever is rendered goes out at once; with every chunk taken, the oldest is waited for.
    const auto slots = static_cast<uint64_t>(m_pWorkers->Slots());
    while (m_nWritten < m_nFilling && !m_bGap &&
           (m_nFilling - m_nWritten == slots || m_pWorkers->IsRendered(m_nWritten)))
        if (WriteChunk(m_nWritten) != 0)
            return 1;
    return 0;
}

int CRenderRun::WriteChunk(uint64_t n)
{
    const bool whole = m_pWorkers->WaitFor(n);
    RenderChunk& chunk = m_pWorkers->Chunk(n);
    const uint32_t count = chunk.Rendered();
    const Frame* out = chunk.Outputs();
    uint32_t k = 0;
    while (k < count) {
        // Written in stretches that end on the frames whose number (but the first) is a
        // multiple of kProgressEvery, where the progress is looked at.
        const uint32_t toCheck = m_nTotalCount % kProgressEvery == 0 && m_nTotalCount != 0
                                     ? 0
                                     : kProgressEvery - m_nTotalCount % kProgressEvery;
        const uint32_t n = std::min(count - k, toCheck + 1);
        const size_t written = WriteOut(out + k, n);
        if (written < n) {
            m_nTotalCount += static_cast<uint32_t>(written);
            m_pWorkers->Stop();
            m_bGap = true;
            m_bRunning = false;
            return WriteFailed();
        }
        k += n;
        m_nTotalCount += n - 1;
        if (m_nTotalCount % kProgressEvery == 0 && m_nTotalCount != 0) {
            const RenderChunk::Mark& mark = chunk.MarkOf(k - 1);
            CheckProgress(mark.entry, GetEntryName(mark.entry),
                          mark.frameInEntry + (k - 1 - mark.offset), mark.entryFrames);
        }
        m_nTotalCount += 1;
    }
    chunk.Release();
    ++m_nWritten;
    // Stopped: every frame up to the first one not rendered is kept, nothing after it.
    if (!whole) {
        m_bGap = true;
        m_bRunning = false;
    }
    return 0;
}

int CRenderRun::FlushChunks()
{
    if (m_pWorkers->Chunk(m_nFilling).IsBegun())
        m_pWorkers->Submit(m_nFilling++);
    while (m_nWritten < m_nFilling && !m_bGap)
        if (WriteChunk(m_nWritten) != 0)
            return 1;
    return 0;
}
