#pragma once

#include "audio/Frame.h"
#include "audio/FrameSource.h"
#include "engine/model/CBeatCurve.h"
#include "engine/model/CurvePoint.h"
#include "engine/model/MixLanes.h"
#include "engine/model/MixParams.h"
#include "engine/run/MixCursor.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The mix played from any frame: a thread of its own renders it with a MixCursor a little
// ahead of the sound output, which takes the frames as they are ready without waiting. A
// change of the settings or the curve while it plays is heard after at most kLatencyFrames of
// the frames taken; a change of the music (entries, fade) places it afresh at the next frame.
class MixFeed
{
public:
    // Frames rendered ahead of the frames taken.
    static constexpr uint32_t kAheadFrames = 8192;
    // The most frames taken after a change before the change is heard.
    static constexpr uint32_t kLatencyFrames = kAheadFrames + MixCursor::kBlockFrames;

    MixFeed();
    ~MixFeed();
    MixFeed(const MixFeed&) = delete;
    MixFeed& operator=(const MixFeed&) = delete;

    // Plays the mix params describe, its beat from curve (params.curve is not used), from
    // output frame `frame` on; whatever was rendered ahead is dropped.
    void Play(const MixParams& params, const std::vector<CurvePoint>& curve, uint32_t frame);
    // New settings or curve while playing (nothing otherwise).
    void Change(const MixParams& params, const std::vector<CurvePoint>& curve);
    void Stop();
    bool IsPlaying() const;

    // Takes up to n rendered frames, without waiting: fewer, maybe none, while the rendering
    // lags; none after the end or a failure.
    uint32_t Read(Frame* out, uint32_t n);
    // Frames rendered and not yet taken.
    uint32_t Ready() const;
    // The output frame the next Read starts with.
    uint32_t Position() const;
    // Every frame to the mix's end, or to a failure, has been taken.
    bool AtEnd() const;
    // True after an entry could not be opened or read: which one, and why.
    bool Failed(SourceFailure& failure, int& entry) const;

private:
    enum class Request
    {
        None,
        Place,  // at m_nPlaceFrame
        Retune, // from the first frame the cursor has not rendered
    };

    void Work();
    // Takes what was asked (under the lock) and applies it to the cursor (without).
    void Apply(std::unique_lock<std::mutex>& lock);
    void DropAhead();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    Request m_request = Request::None;
    MixParams m_params; // the mix asked for, its curve in m_curvePoints
    std::vector<CurvePoint> m_curvePoints;
    LanePoints m_lanePoints; // of params.lanes as asked: the asker may change its lanes after
    uint32_t m_nPlaceFrame = 0;
    bool m_bPlaying = false;
    bool m_bClosing = false;
    bool m_bEnded = false; // the cursor delivered its last frame (or failed)
    SourceFailure m_failure;
    int m_nFailedEntry = -1;
    uint64_t m_nGeneration = 0; // counts the drops of what was rendered ahead

    // Rendered frames not yet taken: a ring of kAheadFrames.
    std::vector<Frame> m_ring;
    uint32_t m_nHead = 0;
    uint32_t m_nCount = 0;
    uint32_t m_nPosition = 0; // output frame of the ring's head

    // The worker's own.
    MixCursor m_cursor;
    std::unique_ptr<CBeatCurve> m_pCurve; // the cursor's
    std::unique_ptr<MixLanes> m_pLanes;   // the cursor's
    std::vector<Frame> m_block;
    std::thread m_thread;
};
