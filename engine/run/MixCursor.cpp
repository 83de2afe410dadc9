/*
 * Renders the mix from any output frame on for playback, a block at a time. Place resets the
 * parameters, gain, tone and music to a frame and reads the music just before it into m_window.
 * RenderBlock then fills and renders the two blocks in turn, each after the one rendered before
 * it, and Read hands out the current block's frames, rendering the next when it runs out. Retune
 * swaps the sound settings while the music goes on.
 */
#include "engine/run/MixCursor.h"

#include "engine/model/MixLanes.h"

#include <algorithm>
#include <functional>

namespace {

// Nothing stops a block of the cursor halfway.
const std::function<bool()> kGoOn = [] { return true; };

} // namespace

MixCursor::MixCursor()
    : m_window(LevelFollower::kSlots), m_blocks{RenderChunk(kBlockFrames),
                                                RenderChunk(kBlockFrames)}
{
}

bool MixCursor::Place(const MixParams& params, uint32_t frame)
{
    m_params = params;
    m_pOut = nullptr;
    m_nOutAt = 0;
    m_previous = nullptr;
    m_gain.Fill(BlendConstants::FromSound(m_params.sound));
    // At or past the total, the music is cleared and Place succeeds; Read then gives 0 because
    // RenderBlock finds nothing left.
    frame = std::min(frame, m_params.totalFrames);
    PlaceTone(m_tone, m_params, frame);
    m_nNextFirst = frame;
    m_nDelivered = frame;
    if (frame >= m_params.totalFrames) {
        m_music.Clear();
        return true;
    }
    // The level follower's window: the music of the own part just before the frame.
    MixMusic::Options options;
    PlaceLevel(options, m_params);
    if (!m_music.Place(m_params.entries, m_params.fadeSeconds, frame, LevelFollower::kSlots,
                       options))
        return false;
    // The window starts this many frames before the placed frame, so its music ends right where
    // the first block begins.
    const uint32_t window = m_music.Lead();
    m_window.Begin(frame - window, m_tone, nullptr, Where());
    for (uint32_t read = 0; read < window;) {
        // A read of 0 means the music failed; Place reports it as false.
        const uint32_t n = m_music.Read(m_window.Tail(), window - read);
        if (n == 0)
            return false;
        m_window.Appended(n);
        read += n;
    }
    m_previous = &m_window;
    return true;
}

bool MixCursor::SameMusic(const MixParams& a, const MixParams& b)
{
    return a.fadeSeconds == b.fadeSeconds && a.totalFrames == b.totalFrames &&
           a.tailFrames == b.tailFrames &&
           a.sound.musicBeat == b.sound.musicBeat &&
           a.sound.musicBeatDepth == b.sound.musicBeatDepth &&
           std::equal(a.entries.begin(), a.entries.end(), b.entries.begin(), b.entries.end(),
                      [](const PlaylistEntry& x, const PlaylistEntry& y) {
                          return x.path == y.path && x.frames == y.frames;
                      });
}

void MixCursor::Retune(const MixParams& params)
{
    m_params.sound = params.sound;
    m_params.curve = params.curve;
    m_params.lanes = params.lanes;
    m_gain.Fill(BlendConstants::FromSound(m_params.sound));
    // The tone is placed at the next frame to render, not at Position: frames already rendered but
    // not yet handed out keep the old settings.
    PlaceTone(m_tone, m_params, m_nNextFirst);
}

uint32_t MixCursor::Read(Frame* out, uint32_t n)
{
    uint32_t done = 0;
    while (done < n) {
        // A block is rendered only when none is held or the held one is used up; when none can be
        // rendered, Read returns what it has.
        if ((m_pOut == nullptr || m_nOutAt == m_pOut->Count()) && !RenderBlock())
            break;
        const uint32_t take = std::min(n - done, m_pOut->Count() - m_nOutAt);
        for (uint32_t k = 0; k < take; ++k)
            out[done + k] = m_pOut->Output(m_nOutAt + k);
        done += take;
        m_nOutAt += take;
        m_nDelivered += take;
    }
    return done;
}

bool MixCursor::RenderBlock()
{
    const uint32_t total = m_params.totalFrames;
    if (Failed() || m_nNextFirst >= total)
        return false;
    // Parts already done are passed over before the block begins; a next part that cannot be begun
    // ends the rendering.
    while (!m_music.AtEnd() && m_music.PartDone())
        if (!m_music.BeginNext())
            return false;
    if (m_music.AtEnd())
        return false;
    RenderChunk& block = m_blocks[m_nBlock];
    block.Begin(m_nNextFirst, m_tone, m_previous, Where());
    // With 1000 frames left before the total, the block takes 1000 rather than kBlockFrames.
    const uint32_t count = std::min(kBlockFrames, total - m_nNextFirst);
    // After a failure the frames read before it are still played.
    while (block.Count() < count) {
        // A part ending inside the block begins the next one there and marks the new entry in the
        // block.
        if (m_music.PartDone()) {
            if (!m_music.BeginNext() || m_music.AtEnd())
                break;
            block.BeginEntry(m_music.Entry(), m_music.EntryFrames());
            continue;
        }
        const uint32_t n = m_music.Read(block.Tail(), count - block.Count());
        block.Appended(n);
        // A read of 0 ends the block early; the frames read before it are still rendered and
        // played.
        if (n == 0)
            break;
    }
    if (block.Count() == 0)
        return false;
    block.Render(m_level, m_gain, total, kGoOn);
    m_tone.Skip(block.Count());
    m_previous = &block;
    m_pOut = &block;
    m_nOutAt = 0;
    m_nNextFirst += block.Count();
    // The blocks alternate so that the one just rendered stays whole as m_previous while the other
    // is filled.
    m_nBlock = 1 - m_nBlock;
    return true;
}

void MixCursor::PlaceTone(CToneGenerator& tone, const MixParams& params, uint32_t frame)
{
    // A fresh generator, started and then skipped forward, so its state matches a run that played
    // every frame up to `frame`.
    tone = CToneGenerator();
    tone.m_nSampleRate = kOutputRate;
    tone.m_sound = params.sound;
    tone.m_pCurve = params.curve;
    tone.m_pLanes = params.lanes;
    tone.m_nTotalFrames = params.totalFrames;
    tone.Start();
    tone.Skip(frame);
}

void MixCursor::PlaceLevel(MixMusic::Options& options, const MixParams& params)
{
    // Without lanes the music gets no level lane.
    options.level = params.lanes != nullptr ? params.lanes->Get(Lane::Music) : nullptr;
    options.totalFrames = params.totalFrames;
    options.tailFrames = params.tailFrames;
    options.musicBeat = params.sound.musicBeat;
    options.musicBeatDepth = params.sound.musicBeatDepth;
    options.beat = params.curve;
}

RenderChunk::Mark MixCursor::Where() const
{
    return {0, m_music.Entry(), m_music.FrameInEntry(), m_music.EntryFrames()};
}
