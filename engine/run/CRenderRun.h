#pragma once

#include "audio/CWaveFile.h"
#include "audio/Frame.h"
#include "audio/FrameSource.h"
#include "engine/measure/LoudnessTarget.h"
#include "engine/measure/MixReport.h"
#include "engine/model/MixParams.h"
#include "engine/model/MixPlan.h"
#include "engine/model/MixSettings.h"
#include "engine/run/ProgressFigures.h"
#include "engine/run/RenderWorkers.h"
#include "engine/run/RunOutput.h"
#include "engine/sound/BlendConstants.h"
#include "engine/sound/CToneGenerator.h"
#include "engine/sound/LevelFollower.h"
#include "engine/sound/LevelGain.h"
#include "engine/sound/MixMusic.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IRenderHost;

// One render run: walks the playlist, cross-fades each entry into the next, mixes the
// beat tone under the music and writes the output file, in one pass; with a loudness target
// in two: the first measures the whole mix without writing it, the second writes it through
// one gain (OutputGain) that brings it to the target. With one job the
// caller's thread makes every frame in turn; with more, it reads the music into chunks,
// a pool of workers mixes them, and it writes them in order. Both give the same bytes.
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
    static constexpr int kRate = kOutputRate;
    static constexpr uint32_t kProgressEvery = 22050;
    // Frames of one chunk of a run in parts (about 1.5 s), and chunks per worker in the
    // ring: one rendered, one waiting.
    static constexpr uint32_t kChunkFrames = 65536;
    static constexpr int kChunksPerWorker = 2;

    int PlaceMusic();
    void BeganPart();
    int MusicFailed();
    int WriteFailed();
    bool KeepFramesOfACancel();
    int MeasureWholeMix();
    void StartWorkers();
    int RunPass();
    size_t WriteOut(const Frame* frames, size_t n);
    int ProduceFrames();
    void CheckProgress(int i, const std::string& name, uint32_t frameInEntry, uint32_t entryFrames);
    bool AskHost();
    void Report(int id, const std::string& text);
    // A run in parts: the music of output frames goes into chunks, which are written in order.
    RenderChunk& FillingChunk();
    int QueueFrames();
    int SubmitChunk();
    int WriteChunk(uint64_t n);
    int FlushChunks();
    void StartTone();
    void FinishOutput();
    void MakeReport();

    IRenderHost& m_host;
    MixParams m_params;

    // The music of the mix, from the pass's first frame on.
    MixMusic m_music;
    RunOutput m_output;
    int64_t m_timeStart = 0; // wall clock, whole seconds
    bool m_bRunning = false;
    uint32_t m_nTotalCount = 0; // output frames written so far
    // An excerpt's first frame in the mix, and the frames it writes (the whole mix: 0 and
    // the total).
    uint32_t m_nFirstFrame = 0;
    uint32_t m_nOutFrames = 0;
    LevelFollower m_level;
    LevelGain m_gain;      // filled once per run: the blend settings hold for the whole mix
    int m_nLastShown = -1; // elapsed seconds at the last progress check
    CToneGenerator m_tone; // in a run in parts: placed at the first frame of the next chunk
    // The one-thread run's next frames, worked out before they are written (ProduceFrames).
    static constexpr uint32_t kAhead = 256;
    std::array<double, kAhead> m_toneLeft{};
    std::array<double, kAhead> m_toneRight{};
    std::array<CToneGenerator::RightPlace, kAhead> m_tonePlaces{};
    std::array<Frame, kAhead> m_musicAhead{}; // the music under each frame
    std::array<double, kAhead> m_shares{};    // the tone's share of each frame
    std::array<Frame, kAhead> m_ahead{};
    bool m_bCancelled = false;
    bool m_bReported = false; // a message was shown
    std::atomic<bool> m_bStopAnswered{false};
    std::string m_failedPath;
    MixReport m_report;
    bool m_bKept = false;

    // A loudness target: the stage, and the gain the measuring pass gives.
    RunStage m_stage = RunStage::Writing;
    LoudnessTarget::Gain m_loudness;

    // A run in parts only.
    std::unique_ptr<RenderWorkers> m_pWorkers;
    uint64_t m_nFilling = 0; // the chunk being filled
    uint64_t m_nWritten = 0; // chunks written
    uint32_t m_nQueued = 0;  // output frames read into chunks
    bool m_bGap = false;     // a chunk was left unrendered: nothing after it is written
    std::unique_ptr<RenderChunk> m_pWindow; // an excerpt's music before its first chunk
};
