#pragma once

#include "audio/Frame.h"
#include "audio/FrameSource.h"
#include "engine/model/MixParams.h"
#include "engine/model/MixPlan.h"
#include "engine/run/RenderChunk.h"
#include "engine/sound/CToneGenerator.h"
#include "engine/sound/LevelFollower.h"
#include "engine/sound/LevelGain.h"
#include "engine/sound/MixMusic.h"

#include <cstdint>
#include <memory>
#include <vector>

// The mix from any output frame on, block by block, exactly as the render run writes those
// frames: the plan laid out from the entries' lengths, the entry playing opened and moved to
// the frame (and the next one, inside a cross-fade), the tone generator skipped to it and the
// level follower fed the music of its window before it. The frames are rendered by a
// RenderChunk, as a run in parts renders them. For playing the mix while it is edited.
class MixCursor
{
public:
    // tone started for params' mix and placed at output frame `frame`: the run's and the
    // cursor's one way of setting it up.
    static void PlaceTone(CToneGenerator& tone, const MixParams& params, uint32_t frame);
    // The music lane, the tail and the music beat of params' mix into the music's options:
    // the run's and the cursor's one way of hearing the music at its level.
    static void PlaceLevel(MixMusic::Options& options, const MixParams& params);

    // Frames rendered at a time.
    static constexpr uint32_t kBlockFrames = 4096;

    MixCursor();
    MixCursor(const MixCursor&) = delete;
    MixCursor& operator=(const MixCursor&) = delete;

    // Stands at output frame `frame` of the mix params describe (the output path, the jobs
    // and any excerpt are not used; the curve is borrowed until the next Place or Retune).
    // False when an entry cannot be opened or read: GetFailure and GetFailedEntry say which
    // and why.
    bool Place(const MixParams& params, uint32_t frame);
    // New tone and blend settings (carrier, harmonics, curve, dynamics, minimum volume) from
    // the first frame not yet rendered on; the music goes on as it is. Only for params whose
    // entries, fade and total are those of the last Place (see PlaysSameMusic).
    void Retune(const MixParams& params);
    // Whether params play the same music as the last Place, so that Retune suffices.
    bool PlaysSameMusic(const MixParams& params) const { return SameMusic(params, m_params); }
    // The same entries (files and lengths), fade, tail and total, and the same music beat.
    static bool SameMusic(const MixParams& a, const MixParams& b);

    // Fills out with the next frames, at most n: fewer at the mix's end, 0 past it or after a
    // failure.
    uint32_t Read(Frame* out, uint32_t n);

    // The output frame the next Read starts with.
    uint32_t Position() const { return m_nDelivered; }
    // The first frame that Retune would reach.
    uint32_t RenderedTo() const { return m_nNextFirst; }
    uint32_t TotalFrames() const { return m_params.totalFrames; }
    bool Failed() const { return m_music.Failed(); }
    const SourceFailure& GetFailure() const { return m_music.Failure().failure; }
    int GetFailedEntry() const { return m_music.Failure().entry; }

private:
    bool RenderBlock();
    RenderChunk::Mark Where() const;

    MixParams m_params;
    MixMusic m_music;

    // The rendering: the window of music before the placed frame, then two blocks in turn,
    // each holding the window of the next.
    RenderChunk m_window;
    RenderChunk m_blocks[2];
    const RenderChunk* m_previous = nullptr;
    int m_nBlock = 0;
    uint32_t m_nNextFirst = 0;           // output frame of the next block's first frame
    uint32_t m_nDelivered = 0;           // output frames handed out
    const RenderChunk* m_pOut = nullptr; // the last block rendered, being handed out
    uint32_t m_nOutAt = 0;               // its next frame to hand out
    CToneGenerator m_tone;               // placed at m_nNextFirst
    LevelFollower m_level;
    LevelGain m_gain;
};
