#pragma once

#include "engine/measure/LoudnessTarget.h"
#include "engine/measure/MixReport.h"
#include "engine/model/MixParams.h"
#include "engine/run/MixProducer.h"
#include "engine/run/RunOutput.h"
#include "engine/run/RunProgress.h"
#include "engine/sound/LevelGain.h"
#include "engine/sound/MixMusic.h"

#include <memory>
#include <string>

class IRenderHost;

// One render run, told as the story of a mix: the plan (the params: which frames, what
// output), the frames produced from the music (MixProducer: one thread, or chunks on a pool
// of workers, the same bytes either way), written (RunOutput) and measured. In one pass; with
// a loudness target in two: the first measures the whole mix without writing it, the second
// writes it through one gain (OutputGain) that brings it to the target, with a true-peak
// limiter planned from the first pass where that gain would push the peaks over the ceiling.
// The host (the mixing window, or the terminal) is told the run's messages and progress
// and answers whether to go on.
//
// A file output is written to a temporary file beside it and renamed over it when the
// run completes or is cancelled; after a failure the temporary file is removed and an
// existing output stays as it was. The null device and standard output ("-") take the
// mix as a stream, with its sizes written up front.
class CRenderRun
{
public:
    explicit CRenderRun(IRenderHost& host);
    CRenderRun(const CRenderRun&) = delete;
    CRenderRun& operator=(const CRenderRun&) = delete;

    void SetParams(const MixParams& params) { m_params = params; }

    // The whole run. The running flag is set while it goes on. Its outcome shows in the
    // output file and in what the host was told: a message (a failure), the completion,
    // or neither (cancelled). A write that fails together with a confirmed cancel (the
    // file-size limit's signal) keeps the whole frames that reached the file, cancelled.
    void RunMix();

    bool IsRunning() const { return m_bRunning; }
    // The host answered Stop: the run finished a valid output file of the frames rendered
    // until then and showed no completion (or, stopped while measuring, wrote nothing).
    bool WasCancelled() const { return m_bCancelled; }
    // The last run left its output file written, complete or cancelled.
    bool KeptOutput() const { return m_bKept; }

    // The input the last message concerns (the entry that could not be opened or read).
    const std::string& GetFailedPath() const { return m_failedPath; }

    // Entry i's title.
    std::string GetEntryName(int i) const;

    // The figures of the frames the last run wrote, once it completed or was cancelled
    // (the completion passes them to the host too); empty after a failure. Peak and
    // loudness are measured only when the parameters ask for it (MixParams::measure).
    const MixReport& GetReport() const { return m_report; }

private:
    // The pass of the frames m_pass names, at stage: produced (m_pProducer, made beforehand
    // by StartProducer, let go after it) and written. 1 after a failure (reported).
    int RunPass(RunStage stage);
    void StartProducer();
    int MeasureWholeMix();
    void FinishOutput();
    void MakeReport();
    // What a producer's outcome makes of the pass: 0 to go on, 1 after a failure (reported).
    int Settle(MixProducer::Outcome outcome);
    int MusicFailed();
    int WriteFailed();
    bool KeepFramesOfACancel();
    void Report(int id, const std::string& text);

    IRenderHost& m_host;
    MixParams m_params;
    RunProgress m_progress{m_host, m_params};
    LevelGain m_gain; // filled once per run: the blend settings hold for the whole mix
    // The music of the mix, from the pass's first frame on.
    MixMusic m_music;
    RunOutput m_output;
    // An excerpt's first frame in the mix and the frames it writes (the whole mix: 0 and the
    // total), the frames written so far.
    MixProducer::Pass m_pass;
    std::unique_ptr<MixProducer> m_pProducer; // of the pass under way
    bool m_bRunning = false;
    bool m_bCancelled = false;
    bool m_bReported = false; // a message was shown
    std::string m_failedPath;
    MixReport m_report;
    bool m_bKept = false;
    // A loudness target: the gain and limiter the measuring pass gives (none when the mix
    // has no loudness to bring), from the whole mix's peak profile.
    std::optional<TruePeakLimiter::Plan> m_loudness;
    PeakProfile m_profile;
    LimiterCurve m_limiter;
};
