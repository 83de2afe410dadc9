/*
 * Sends a render run's frames either to the meters alone during the measuring pass or to an output
 * sink, optionally through the loudness gain. Create classifies the output path: a file goes to a
 * temporary file, the null device and standard output are created as streams, and a terminal or
 * special file fails. The calls go Create, then Write repeatedly, then Finish, then Close, and a
 * failed Create discards its output itself. With a float-taking sink, shaped frames gather in the
 * gain's block and are flushed when the block is full and again in Finish.
 */
#include "engine/run/RunOutput.h"

#include "engine/model/MixSettings.h"
#include "platform/FileError.h"
#include "platform/OutputPath.h"

#include <vector>

void RunOutput::StartMeasuring(int jobs, PeakProfile& profile)
{
    m_meter.Start();
    m_peak.Start(jobs, &profile);
    m_bMeasuring = true;
}

MixReport RunOutput::FinishMeasuring(double& truePeak)
{
    // Clearing the flag first means that later Writes go to the output instead of the meters.
    m_bMeasuring = false;
    truePeak = m_peak.Finish();
    return m_meter.Finish();
}

int RunOutput::Create(const MixParams& params, uint32_t first, uint32_t frames,
                      std::optional<double> gain, const LimiterCurve* limiter)
{
    // The report meter is started again here, for the frames of the output.
    m_bMetered = params.measure;
    if (m_bMetered)
        m_meter.Start();
    // Cleared before any early return, so a failed Create never leaves an earlier run's gain in
    // use.
    m_bShaped = false;
    const std::string& path = params.outputPath;
    m_pSink = OutputSink::ForPath(path, params.quality, params.jobs);
    // Only cues inside [first, first + frames) are kept; with first 44100 and frames 88200, those
    // from 44100 up to 132300.
    const std::vector<CuePoint> cues =
        params.markEntries
            ? ExcerptCues(EntryCues(params.entries, params.fadeSeconds), first, first + frames)
            : std::vector<CuePoint>();
    int error = 0;
    switch (ClassifyOutputPath(path)) {
    case OutputKind::File:
        error = m_file.Create(path);
        if (error == 0 &&
            m_pSink->Create(m_file.Path(), kOutputRate, frames, cues, params.tags) != 0)
            error = m_pSink->GetError();
        break;
    case OutputKind::NullDevice:
    case OutputKind::StandardOutput:
        // Standard output is passed as an empty stream name, and the null device by its path.
        if (m_pSink->CreateStream(path == kStandardOutputPath ? std::string() : path, kOutputRate,
                                  frames) != 0)
            error = m_pSink->GetError();
        break;
    case OutputKind::Terminal:
        error = file_error::kTerminal;
        break;
    case OutputKind::Special:
        error = file_error::kNotRegularFile;
        break;
    }
    if (error != 0) {
        Discard();
        return error;
    }
    // The gain starts only once the sink exists, because it needs to know whether the sink takes
    // floats.
    m_bShaped = gain.has_value();
    if (m_bShaped)
        m_gain.Start(*gain, m_pSink->TakesFloat(), limiter);
    return 0;
}

void RunOutput::Discard()
{
    if (m_pSink != nullptr)
        m_pSink->Close();
    m_file.Remove();
}

size_t RunOutput::Write(const Frame* frames, size_t n, uint64_t first)
{
    if (m_bMeasuring) {
        m_meter.Add(frames, n);
        m_peak.Add(frames, n);
        return n;
    }
    // Unshaped, the meter sees only the frames the sink actually took.
    if (!m_bShaped) {
        const size_t written = m_pSink->WriteFrames(frames, n);
        if (m_bMetered)
            m_meter.Add(frames, written);
        return written;
    }
    // The gain is given each frame's mix index (first + k); on a failure, the index reached is
    // returned.
    for (size_t k = 0; k < n; ++k) {
        Frame out;
        if (m_gain.TakesFloats()) {
            out = m_gain.Append(frames[k], first + k);
            if (m_gain.IsFull() && FlushGain() != 0)
                return k;
        } else {
            out = m_gain.Round(frames[k], first + k);
            if (m_pSink->WriteFrame(out) != 0)
                return k;
        }
        if (m_bMetered)
            m_meter.Add(out);
    }
    return n;
}

int RunOutput::FlushGain()
{
    // There is nothing to hand over when unshaped, for an integer sink, or when the block is
    // empty.
    if (!m_bShaped || !m_gain.TakesFloats() || m_gain.Count() == 0)
        return 0;
    const int failed = m_pSink->WriteFloatFrames(m_gain.Block(), m_gain.Count());
    m_gain.Clear();
    return failed;
}

int RunOutput::Finish(uint32_t frames)
{
    const int failed = FlushGain();
    // A flush failure is returned instead, and the sink's Finish is not called then.
    return failed != 0 ? failed : m_pSink->Finish(frames);
}

bool RunOutput::Close(bool failed, int& error)
{
    if (m_pSink->Close() != 0)
        failed = true;
    error = m_pSink->GetError();
    // Only file outputs have a temporary path; streams are never renamed.
    if (!failed && !m_file.Path().empty()) {
        const int renameError = m_file.RenameOverTarget();
        if (renameError != 0) {
            // A failed rename removes the temporary file and reports the rename's error in place
            // of the sink's.
            m_file.Remove();
            error = renameError;
            return false;
        }
    }
    if (failed) {
        m_file.Remove();
        return false;
    }
    return true;
}
