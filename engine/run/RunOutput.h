#pragma once

#include "audio/Frame.h"
#include "audio/OutputSink.h"
#include "engine/measure/MixMeter.h"
#include "engine/measure/MixReport.h"
#include "engine/measure/TruePeakMeter.h"
#include "engine/model/MixParams.h"
#include "engine/sound/OutputGain.h"
#include "platform/TempFile.h"

#include <cstdint>
#include <memory>
#include <optional>

// Where a render run's frames go, in order: while the mix is only measured, to the two
// meters alone; else to the output of the kind its name asks for, through the loudness gain
// when the mix has a target, the report's meter seeing what the output holds. A file output
// is written to a temporary file beside it and renamed over it at the end; the null device
// and standard output take the mix as a stream, with its sizes written up front.
class RunOutput
{
public:
    // The measuring pass begins: frames go to the meters, for a run of `jobs` threads, the
    // true-peak meter keeping its blocks' figures in `profile` (sized for the pass).
    void StartMeasuring(int jobs, PeakProfile& profile);
    // It ends: the meter's figures, and the true peak into truePeak.
    MixReport FinishMeasuring(double& truePeak);

    // Creates the output of params for `frames` frames from the mix's frame `first`, marked
    // with the cues inside them when params ask for it, through a loudness gain of `gain`
    // and the limiter's curve `limiter` (borrowed; empty for none) when given. 0, or the
    // system's error (the output discarded then).
    int Create(const MixParams& params, uint32_t first, uint32_t frames, std::optional<double> gain,
               const LimiterCurve* limiter = nullptr);
    // Closes the output and removes the temporary file: an existing output stays as it was.
    void Discard();

    // The frames go to the sink as they are (no gain, not measured): the one-thread run
    // writes them there itself, and to the report's meter (null when nothing is measured).
    bool IsPlain() const { return !m_bMeasuring && !m_bShaped; }
    OutputSink* Sink() const { return m_pSink.get(); }
    MixMeter* ReportMeter() { return m_bMetered ? &m_meter : nullptr; }
    // Frames of the mix from its frame `first` on their way out; the frames taken before a
    // write failed.
    size_t Write(const Frame* frames, size_t n, uint64_t first);

    // Completes an output of `frames` frames; nonzero on a failure.
    int Finish(uint32_t frames);
    // After a failed write: keeps the whole frames that reached the output, at most `frames`;
    // how many, or negative when it cannot.
    int64_t KeepWrittenFrames(uint32_t frames) { return m_pSink->KeepWrittenFrames(frames); }
    // Closes the output and, unless it failed, renames a file's temporary file over it. False
    // with the error (the sink's, else the rename's) when the output is not kept: the
    // temporary file is removed then.
    bool Close(bool failed, int& error);
    // The report's figures of what was written (empty when nothing is measured).
    MixReport TakeReport() { return m_bMetered ? m_meter.Finish() : MixReport(); }

private:
    // Hands the floating-point frames gathered through the loudness gain to the output.
    int FlushGain();

    std::unique_ptr<OutputSink> m_pSink; // of the kind the output's name asks for
    TempFile m_file;                     // a file output while it is being written
    OutputGain m_gain;
    MixMeter m_meter; // every frame written passes through it
    TruePeakMeter m_peak;
    bool m_bMeasuring = false;
    bool m_bShaped = false;  // frames go out through m_gain
    bool m_bMetered = false; // the report's figures are asked for
};
