#pragma once

#include "audio/Frame.h"
#include "engine/sound/BlendConstants.h"
#include "engine/sound/CToneGenerator.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

class LevelFollower;
class LevelGain;

// A stretch of the mix that one thread renders apart from the rest: its music frames
// (cross-fades already applied), the frames of the same entry just before it that the level
// follower's window still holds, the tone generator placed at its first frame, and where
// entries begin in it. Rendering it gives exactly the frames the one-thread run writes there.
class RenderChunk
{
public:
    // Where the frames from `offset` on belong: entry, position in its own part, its length.
    struct Mark
    {
        uint32_t offset;
        int entry;
        uint32_t frameInEntry;
        uint32_t entryFrames;
    };

    // Frames between two looks at the run's answer (and at what other threads have to say).
    static constexpr uint32_t kCheckFrames = 4096;
    // How near a whole number an unrounded sample made from the tone's rough samples may lie
    // before its frame is made again from the exact ones.
    static constexpr double kToneSlack = blend::StepSlack(CToneGenerator::kToneError);

    // The output frames out[0 .. n) of music under the tone's samples left and right of its
    // frames first .. first + n (NextFramesRough's, with their places), the tone taking the
    // share share[k]: rough samples are trusted only where they cannot change the frame, else
    // the exact ones are taken. Both render paths blend through here.
    static void BlendTone(const CToneGenerator& tone, const Frame* music, const double* left,
                          const double* right, uint32_t first,
                          const CToneGenerator::RightPlace* places, const double* share, Frame* out,
                          uint32_t n);

    // Room for `capacity` frames; allocated here, never while the mix runs.
    explicit RenderChunk(uint32_t capacity);
    RenderChunk(const RenderChunk&) = delete;
    RenderChunk& operator=(const RenderChunk&) = delete;

    // Starts filling output frame `firstFrame` on, `sinceEntryStart` frames into the own part
    // of `entry`; the tone generator stands at firstFrame. The window of music before the chunk
    // is copied from `previous`, the chunk just before this one (null for the first).
    void Begin(uint32_t firstFrame, const CToneGenerator& tone, const RenderChunk* previous,
               const Mark& where);
    // The own part of `entry` begins with the next frame: the level follower starts afresh.
    void BeginEntry(int entry, uint32_t entryFrames);
    void Append(Frame music) { m_music[m_nHistory + m_nCount++] = music; }
    // Where the next frames' music goes when it is read in place: Room() frames from Tail(),
    // then Appended(n) for the n filled.
    Frame* Tail() { return m_music.data() + m_nHistory + m_nCount; }
    uint32_t Room() const { return m_nCapacity - m_nCount; }
    void Appended(uint32_t n) { m_nCount += n; }
    bool IsFull() const { return m_nCount == m_nCapacity; }
    bool IsBegun() const { return m_bBegun; }

    // Renders the frames in order. Every kCheckFrames frames it publishes what is done and
    // asks goOn; a false answer ends it there. level is the calling thread's own follower.
    void Render(LevelFollower& level, const LevelGain& gain, uint32_t totalFrames,
                const std::function<bool()>& goOn);
    // Ends the chunk's use: the next Begin starts it afresh.
    void Release() { m_bBegun = false; }

    uint32_t Count() const { return m_nCount; }
    // Output frames rendered so far, from the first; each is final.
    uint32_t Rendered() const { return m_nRendered.load(std::memory_order_acquire); }
    Frame Output(uint32_t k) const { return m_out[k]; }
    const Frame* Outputs() const { return m_out.data(); }
    // Where frame k belongs.
    const Mark& MarkOf(uint32_t k) const;

private:
    // Music of the output frames [from, to) of the chunk, the level starting from `level`.
    void RenderRange(uint32_t from, uint32_t to, LevelFollower& level, const LevelGain& gain,
                     uint32_t totalFrames);

    uint32_t m_nCapacity;
    std::vector<Frame> m_music; // m_nHistory frames before the chunk, then its own
    std::vector<Frame> m_out;
    // The tone of one range, made ahead of the blend: kCheckFrames samples a channel.
    std::vector<double> m_toneLeft;
    std::vector<double> m_toneRight;
    std::vector<CToneGenerator::RightPlace> m_rightPlaces;
    std::vector<double> m_shares;   // the tone's share of each frame of the range
    std::vector<Mark> m_marks;      // in offset order; the first at offset 0
    std::vector<uint32_t> m_resets; // offsets where an entry's own part begins
    CToneGenerator m_tone;
    uint32_t m_nFirst = 0;
    uint32_t m_nHistory = 0;
    uint32_t m_nCount = 0;
    bool m_bBegun = false;
    std::atomic<uint32_t> m_nRendered{0};
};
