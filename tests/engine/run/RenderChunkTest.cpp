/*
 * Checks that rendering a music stream in fixed-size chunks, alternating between two RenderChunk
 * objects, gives exactly the frames of a reference run that works one frame at a time, and that a
 * stop answer ends a render at a check. The fixture builds a default curve, a gain table, a
 * computed music signal and a started tone generator. FrameByFrame resets a LevelFollower at each
 * entry start, steps its own generator and blends every frame. The chunked run gives each chunk
 * its first frame, the generator placed at that frame, the previous chunk and a mark, then skips
 * the generator by the chunk's count.
 */
#include "engine/run/RenderChunk.h"
#include "engine/model/CBeatCurve.h"
#include "engine/model/CurvePresets.h"
#include "engine/sound/BlendConstants.h"
#include "engine/sound/LevelFollower.h"
#include "engine/sound/LevelGain.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Every chunk size tested below except kFrames itself leaves a short last chunk, because none of
// them divides 100000.
constexpr uint32_t kFrames = 100000;

// Music of four entries' own parts; the third lasts 100 frames only.
class ChunkMusic : public ::testing::Test
{
protected:
    ChunkMusic()
    {
        BuildDefaultCurve(curve);
        gain.Fill(BlendConstants::FromSettings(70, 20));
        // Left sweeps from -30000 upward by 7 per frame, wrapping every 60000 steps; right is a
        // 3000-frame ramp whose slope grows every 20000 frames, e.g. n=45001 gives 1*3=3.
        for (uint32_t n = 0; n < kFrames; ++n)
            music.push_back(Frame{static_cast<int16_t>(n * 7 % 60000 - 30000),
                                  static_cast<int16_t>(n % 3000 * (n / 20000 + 1))});
        tone = StartedTone();
    }

    CToneGenerator StartedTone() const
    {
        CToneGenerator t;
        t.m_sound.carrierHz = 123;
        t.m_sound.highTone = true;
        t.m_pCurve = &curve;
        t.m_nTotalFrames = kFrames;
        t.Start();
        return t;
    }

    // Linear scan for the last start not after n, e.g. n=30099 gives 1 and n=30100 gives 2; entry
    // 2 spans only frames 30100 to 30199.
    int EntryAt(uint32_t n) const
    {
        int entry = 0;
        while (entry + 1 < static_cast<int>(starts.size()) && starts[entry + 1] <= n)
            ++entry;
        return entry;
    }

    // The frames as the one-thread run makes them.
    std::vector<Frame> FrameByFrame() const
    {
        CToneGenerator t = StartedTone();
        LevelFollower level;
        std::vector<Frame> out;
        for (uint32_t n = 0; n < kFrames; ++n) {
            // The follower starts afresh at each entry start, so the chunked run must call
            // BeginEntry at exactly these frames to match.
            if (starts[EntryAt(n)] == n)
                level.Reset();
            level.Push(music[n]);
            double l = 0.0;
            double r = 0.0;
            t.NextFrame(&l, &r);
            // The gain follows the level measured so far in the current entry, and ToneRamp is
            // given the frame and the total.
            out.push_back(
                BlendFrame(music[n], l, r, gain.Get(level.GetLevel()), ToneRamp(n, kFrames)));
        }
        return out;
    }

    CBeatCurve curve;
    LevelGain gain;
    std::vector<Frame> music;
    std::vector<uint32_t> starts = {0, 30000, 30100, 70000};
    CToneGenerator tone;
};

TEST_F(ChunkMusic, ChunksOfAnySizeRenderTheFramesOfTheWholeStream)
{
    const std::vector<Frame> expected = FrameByFrame();
    for (const uint32_t size : {997u, 4096u, 22050u, 22051u, 40000u, kFrames}) {
        SCOPED_TRACE(size);
        RenderChunk a(size);
        RenderChunk b(size);
        RenderChunk* previous = nullptr;
        CToneGenerator placed = StartedTone();
        LevelFollower level;
        for (uint32_t first = 0; first < kFrames; first += size) {
            // Using the two objects in turn keeps the previous chunk intact while the next one
            // begins from it.
            RenderChunk& chunk = previous == &a ? b : a;
            const int entry = EntryAt(first);
            // The third field is the frame within the entry where the chunk starts, e.g. with size
            // 4096 the chunk at 32768 is in entry 2 at frame 32768-30100=2668.
            chunk.Begin(first, placed, previous, {0, entry, first - starts[entry], 0});
            for (uint32_t n = first; n < first + size && n < kFrames; ++n) {
                if (starts[EntryAt(n)] == n)
                    chunk.BeginEntry(EntryAt(n), 0);
                chunk.Append(music[n]);
            }
            // The stop callback always answers true, so every frame of the chunk is rendered.
            chunk.Render(level, gain, kFrames, [] { return true; });
            ASSERT_EQ(chunk.Rendered(), chunk.Count());
            for (uint32_t k = 0; k < chunk.Count(); ++k) {
                ASSERT_EQ(chunk.Output(k).left, expected[first + k].left) << "frame " << first + k;
                ASSERT_EQ(chunk.Output(k).right, expected[first + k].right)
                    << "frame " << first + k;
                ASSERT_EQ(chunk.MarkOf(k).entry, EntryAt(first + k));
                // A mark's frameInEntry plus the frames since its offset must give the frame's
                // position within its entry.
                ASSERT_EQ(chunk.MarkOf(k).frameInEntry + k - chunk.MarkOf(k).offset,
                          first + k - starts[EntryAt(first + k)]);
            }
            // Advancing the generator by the chunk's count places it at the next chunk's first
            // frame, as the reference run's continuous stepping does.
            placed.Skip(chunk.Count());
            previous = &chunk;
        }
    }
}

TEST_F(ChunkMusic, AStopAnswerEndsTheRenderAtTheNextCheck)
{
    RenderChunk chunk(kFrames);
    chunk.Begin(0, tone, nullptr, {0, 0, 0, kFrames});
    for (const Frame f : music)
        chunk.Append(f);
    LevelFollower level;
    int asked = 0;
    // The first answer is true and the second false, so the render is expected to stop after two
    // checks with two check blocks rendered.
    chunk.Render(level, gain, kFrames, [&] { return ++asked < 2; });
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(chunk.Rendered(), 2 * RenderChunk::kCheckFrames);
}

} // namespace
