/*
 * A chunk is filled by Begin, BeginEntry and Append or Tail/Appended, then Render walks it in
 * ranges of at most kCheckFrames. It resets the level follower at each entry start and writes
 * blended frames into m_out, publishing progress through an atomic count. Begin copies the end of
 * the previous chunk's music so the follower sees the same window as the one-thread run. BlendTone
 * is shared with OneThreadProducer, so both paths give identical frames.
 */
#include "engine/run/RenderChunk.h"

#include "engine/sound/BlendBlock.h"
#include "engine/sound/BlendConstants.h"
#include "engine/sound/LevelFollower.h"
#include "engine/sound/LevelGain.h"

#include <algorithm>

RenderChunk::RenderChunk(uint32_t capacity)
    : m_nCapacity(capacity), m_music(capacity + LevelFollower::kSlots), m_out(capacity),
      m_toneLeft(kCheckFrames), m_toneRight(kCheckFrames), m_rightPlaces(kCheckFrames),
      m_shares(kCheckFrames)
{
    m_tone.ReserveMemo();
}

void RenderChunk::Begin(uint32_t firstFrame, const CToneGenerator& tone,
                        const RenderChunk* previous, const Mark& where)
{
    m_nFirst = firstFrame;
    m_tone = tone;
    m_nCount = 0;
    // The first mark is moved to offset 0, so MarkOf's backward search stops for any frame of the
    // chunk.
    m_marks.assign(1, where);
    m_marks[0].offset = 0;
    m_resets.clear();
    m_nRendered.store(0, std::memory_order_relaxed);
    m_bBegun = true;
    // The follower's window reaches back at most its length, and never past the part's start.
    m_nHistory = 0;
    if (previous == nullptr)
        return;
    // Frames the previous chunk holds in m_music: its own window plus its own frames.
    const uint32_t held = previous->m_nHistory + previous->m_nCount;
    // The window is the least of the frames into the current part, the follower's length, and what
    // is held. For example, 100 frames into a part gives at most 100, so music of an earlier entry
    // is never pushed.
    m_nHistory = std::min({where.frameInEntry, static_cast<uint32_t>(LevelFollower::kSlots), held});
    // The last m_nHistory frames held are copied, ending with the previous chunk's final frame.
    std::copy_n(previous->m_music.begin() + (held - m_nHistory), m_nHistory, m_music.begin());
}

void RenderChunk::BeginEntry(int entry, uint32_t entryFrames)
{
    m_marks.push_back({m_nCount, entry, 0, entryFrames});
    // m_nCount is the offset of the next frame, so the follower resets just before it is rendered.
    m_resets.push_back(m_nCount);
}

const RenderChunk::Mark& RenderChunk::MarkOf(uint32_t k) const
{
    // The search runs from the latest mark back, stopping at the last mark whose offset is not
    // past k.
    auto mark = m_marks.rbegin();
    while (mark->offset > k)
        ++mark;
    return *mark;
}

void RenderChunk::Render(LevelFollower& level, const LevelGain& gain, uint32_t totalFrames,
                         const std::function<bool()>& goOn)
{
    // The follower placed at the chunk's first frame: the window's frames pushed again.
    level.Reset();
    // Pushing the window again gives the follower the same state the one-thread run has at this
    // frame.
    for (uint32_t h = 0; h < m_nHistory; ++h)
        level.Push(m_music[h]);
    size_t reset = 0;
    uint32_t k = 0;
    while (k < m_nCount) {
        const uint32_t end = std::min(m_nCount, k + kCheckFrames);
        while (k < end) {
            // Every reset at or before k that is not yet applied clears the follower before frame
            // k is pushed.
            while (reset < m_resets.size() && m_resets[reset] <= k) {
                level.Reset();
                ++reset;
            }
            // A range stops at the next reset, so none crosses an entry start: with a reset at
            // 1000 and k = 0, the ranges are [0, 1000) and then [1000, 4096).
            const uint32_t stop = reset < m_resets.size() ? std::min(end, m_resets[reset]) : end;
            RenderRange(k, stop, level, gain, totalFrames);
            k = stop;
        }
        // The release store pairs with the acquire load in Rendered(), so a reader seeing k also
        // sees m_out up to k.
        m_nRendered.store(k, std::memory_order_release);
        // goOn is asked only while frames remain; a false answer leaves Rendered() short of
        // Count().
        if (k < m_nCount && !goOn())
            return;
    }
}

void RenderChunk::BlendTone(const CToneGenerator& tone, const Frame* music, const double* left,
                            const double* right, uint32_t first,
                            const CToneGenerator::RightPlace* places, const double* share,
                            Frame* out, uint32_t n)
{
    // Exact tone samples need no check and are blended directly.
    if (!tone.IsRough()) {
        for (uint32_t k = 0; k < n; ++k)
            out[k] = BlendShare(music[k], left[k], right[k], share[k]);
        return;
    }
    // A zero result from BlendBlock means no frame needs a second look.
    if (blend::BlendBlock(music, left, right, share, kToneSlack, out, n) == 0)
        return;
    // Some frame could change with the exact tone: each is looked at again on its own.
    for (uint32_t k = 0; k < n; ++k) {
        bool sure = false;
        out[k] = BlendFrameSure(music[k], left[k], right[k], share[k], 1.0, kToneSlack, &sure);
        // A frame the rough samples cannot decide is made again from the exact tone at its frame
        // number and right-channel place.
        if (!sure)
            out[k] = BlendShare(music[k], tone.ExactLeft(first + k), tone.ExactRight(places[k]),
                                share[k]);
    }
}

void RenderChunk::RenderRange(uint32_t from, uint32_t to, LevelFollower& level,
                              const LevelGain& gain, uint32_t totalFrames)
{
    // The frames the one-thread run produces one by one: the tone of the range first, then
    // the tone's share of each frame, then the blend (a range never holds more than
    // kCheckFrames).
    const uint32_t first = m_tone.FrameNumber();
    const uint32_t n = to - from;
    m_tone.NextFramesRough(m_toneLeft.data(), m_toneRight.data(), m_rightPlaces.data(), n);
    // The chunk's own frames follow the m_nHistory window frames, so the range starts after them.
    const Frame* music = m_music.data() + m_nHistory + from;
    for (uint32_t i = 0; i < n; ++i) {
        level.Push(music[i]);
        // ToneRamp is given the absolute output frame, m_nFirst + from + i, as the one-thread run
        // gives it.
        m_shares[i] = ToneRamp(m_nFirst + from + i, totalFrames) * gain.Get(level.GetLevel());
    }
    m_tone.ApplyToneLevel(first, m_shares.data(), n);
    BlendTone(m_tone, music, m_toneLeft.data(), m_toneRight.data(), first, m_rightPlaces.data(),
              m_shares.data(), m_out.data() + from, n);
}
