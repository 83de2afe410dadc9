#include "engine/run/RenderChunk.h"

#include "engine/sound/BlendConstants.h"
#include "engine/sound/LevelFollower.h"
#include "engine/sound/LevelGain.h"

#include <algorithm>

RenderChunk::RenderChunk(uint32_t capacity)
    : m_nCapacity(capacity), m_music(capacity + LevelFollower::kSlots), m_out(capacity),
      m_toneLeft(kCheckFrames), m_toneRight(kCheckFrames), m_rightPlaces(kCheckFrames)
{
    m_tone.ReserveMemo();
}

void RenderChunk::Begin(uint32_t firstFrame, const CToneGenerator& tone,
                        const RenderChunk* previous, const Mark& where)
{
    m_nFirst = firstFrame;
    m_tone = tone;
    m_nCount = 0;
    m_marks.assign(1, where);
    m_marks[0].offset = 0;
    m_resets.clear();
    m_nRendered.store(0, std::memory_order_relaxed);
    m_bBegun = true;
    // The follower's window reaches back at most its length, and never past the part's start.
    m_nHistory = 0;
    if (previous == nullptr)
        return;
    const uint32_t held = previous->m_nHistory + previous->m_nCount;
    m_nHistory = std::min({where.frameInEntry, static_cast<uint32_t>(LevelFollower::kSlots), held});
    std::copy_n(previous->m_music.begin() + (held - m_nHistory), m_nHistory, m_music.begin());
}

void RenderChunk::BeginEntry(int entry, uint32_t entryFrames)
{
    m_marks.push_back({m_nCount, entry, 0, entryFrames});
    m_resets.push_back(m_nCount);
}

const RenderChunk::Mark& RenderChunk::MarkOf(uint32_t k) const
{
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
    for (uint32_t h = 0; h < m_nHistory; ++h)
        level.Push(m_music[h]);
    size_t reset = 0;
    uint32_t k = 0;
    while (k < m_nCount) {
        const uint32_t end = std::min(m_nCount, k + kCheckFrames);
        while (k < end) {
            while (reset < m_resets.size() && m_resets[reset] <= k) {
                level.Reset();
                ++reset;
            }
            const uint32_t stop = reset < m_resets.size() ? std::min(end, m_resets[reset]) : end;
            RenderRange(k, stop, level, gain, totalFrames);
            k = stop;
        }
        m_nRendered.store(k, std::memory_order_release);
        if (k < m_nCount && !goOn())
            return;
    }
}

void RenderChunk::RenderRange(uint32_t from, uint32_t to, LevelFollower& level,
                              const LevelGain& gain, uint32_t totalFrames)
{
    // The frames the one-thread run produces one by one: the tone of the range first, then
    // the blend (a range never holds more than kCheckFrames). Rough tone samples that could
    // change their frame are taken again exactly.
    const uint32_t first = m_tone.FrameNumber();
    m_tone.NextFramesRough(m_toneLeft.data(), m_toneRight.data(), m_rightPlaces.data(), to - from);
    const Frame* music = m_music.data() + m_nHistory;
    for (uint32_t k = from; k < to; ++k) {
        level.Push(music[k]);
        const double g = gain.Get(level.GetLevel());
        const double ramp = ToneRamp(m_nFirst + k, totalFrames);
        const uint32_t i = k - from;
        m_out[k] = BlendTone(m_tone, music[k], m_toneLeft[i], m_toneRight[i], first + i,
                             m_rightPlaces[i], g, ramp);
    }
}
