// The tail: the tone and the noise going on after the music, read back from the mixes
// themselves. It lasts exactly as asked, the lanes reach over it, the tone stands at its floor
// over the silence, every number of jobs, every excerpt and the preview's cursor give the
// same bytes, and with no music at all the mix is the tail alone.

#include "engine/model/CBeatCurve.h"
#include "engine/model/MixLanes.h"
#include "engine/model/MixSettings.h"
#include "engine/run/CRenderRun.h"
#include "engine/run/MixCursor.h"
#include "engine/sound/BlendConstants.h"
#include "support/MixModel.h"
#include "support/RecordingHost.h"
#include "support/WavFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

using model::Frames;
using model::FramesOf;

constexpr uint32_t kRate = 44100;
constexpr uint32_t kMusic = 5 * kRate;      // frames of music
constexpr uint32_t kTail = 4 * kRate + 321; // and of the tail after it
constexpr uint32_t kTotal = kMusic + kTail;

class TailMix : public ::testing::Test
{
protected:
    TailMix()
    {
        curve.SetConstant(FlatBeatLevel(6));
        fixture::WriteBytes(dir.Path("music.wav"), model::WavOf(model::Pattern(kMusic, 5)));
        EXPECT_EQ(ReadEntry(dir.Path("music.wav"), entry).error, SourceError::None);
        settings.sound.carrierHz = 150;
        settings.sound.noise = NoiseColor::Pink;
        settings.tailFrames = kTail;
        // The carrier steps in the tail, at a fraction of the whole mix, music and tail.
        lanes.Set(Lane::Carrier, {{0.0, 150.0}, {0.75, 150.0}, {0.75, 230.0}, {1.0, 230.0}});
    }

    MixParams Params(const std::vector<PlaylistEntry>& entries, const std::string& name) const
    {
        return MakeMixParams(dir.Path(name), entries, settings, curve, std::string(), &lanes);
    }

    fixture::Bytes Render(const std::vector<PlaylistEntry>& entries, int jobs = 1,
                          uint32_t from = 0, uint32_t to = 0)
    {
        MixParams params = Params(entries, "out.wav");
        params.jobs = jobs;
        params.fromFrame = from;
        params.toFrame = to;
        fixture::RecordingHost host;
        CRenderRun run(host);
        run.SetParams(params);
        run.RunMix();
        EXPECT_EQ(host.completions, 1) << (host.messages.empty() ? "" : host.messages.front());
        return fixture::ReadBytes(params.outputPath);
    }

    fixture::TempDir dir;
    CBeatCurve curve;
    MixLanes lanes;
    MixSettings settings;
    PlaylistEntry entry;
};

// Upward zero crossings of the left ear per second over [from, to) frames.
double LeftHz(const Frames& frames, uint32_t from, uint32_t to)
{
    std::vector<double> at;
    for (uint32_t n = from + 1; n < to; ++n) {
        const double a = frames[n - 1].left;
        const double b = frames[n].left;
        if (a < 0.0 && b >= 0.0)
            at.push_back(n - 1 + a / (a - b));
    }
    return at.size() < 2 ? 0.0 : (at.size() - 1) / ((at.back() - at.front()) / kRate);
}

TEST_F(TailMix, TheToneGoesOnAfterTheMusicForExactlyTheTailOverTheLanes)
{
    const fixture::Bytes whole = Render({entry});
    ASSERT_EQ(whole.size(), 44 + 4 * size_t{kTotal});
    EXPECT_EQ(MixFramesWithTail({entry}, settings), kTotal);

    // Without the noise, each crossing is the carrier's.
    settings.sound.noise = NoiseColor::Off;
    const Frames tone = FramesOf(Render({entry}));
    // The lane's time base takes in the tail: the step at 3/4 of the whole falls inside it.
    const auto step = static_cast<uint32_t>(0.75 * kTotal);
    ASSERT_GT(step, kMusic + kRate);
    EXPECT_NEAR(LeftHz(tone, kMusic + kRate / 2, step - kRate / 4), 150.0, 0.05);
    EXPECT_NEAR(LeftHz(tone, step + kRate / 4, kTotal - 3 * kRate / 4), 230.0, 0.05);
    // Over the silence the follower hears nothing: the tone stands at its floor (the
    // minimum volume), until the ramp of the mix's last 3 s takes it down to nothing.
    const double floor = BlendConstants::FromSound(settings.sound).o * 32767.0;
    int16_t peak = 0;
    for (uint32_t n = kMusic + kRate; n < kTotal - 3 * kRate; ++n)
        peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(tone[n].left)));
    EXPECT_NEAR(peak, floor, 1.0);
    EXPECT_EQ(tone.back().left, 0);
    EXPECT_EQ(tone.back().right, 0);
}

TEST_F(TailMix, EveryJobCountExcerptAndTheCursorGiveTheSameBytes)
{
    const fixture::Bytes whole = Render({entry});
    for (const int jobs : {2, 3, 8})
        EXPECT_EQ(Render({entry}, jobs), whole) << jobs << " jobs";
    // Excerpts across the music's end, and inside the tail alone.
    const uint32_t ranges[][2] = {{kMusic - 9000, kMusic + 30000}, {kMusic + 5000, kTotal - 7}};
    for (const auto& range : ranges) {
        for (const int jobs : {1, 3}) {
            const fixture::Bytes excerpt = Render({entry}, jobs, range[0], range[1]);
            ASSERT_EQ(excerpt.size(), 44 + 4 * size_t{range[1] - range[0]});
            EXPECT_TRUE(std::equal(excerpt.begin() + 44, excerpt.end(),
                                   whole.begin() + 44 + 4 * size_t{range[0]}))
                << "excerpt from " << range[0] << " at " << jobs << " jobs";
        }
    }
    const Frames frames = FramesOf(whole);
    for (const uint32_t at : {kMusic - 100, kMusic + 25000}) {
        MixCursor cursor;
        ASSERT_TRUE(cursor.Place(Params({entry}, "out.wav"), at));
        Frames played(kTotal - at);
        ASSERT_EQ(cursor.Read(played.data(), kTotal), kTotal - at);
        EXPECT_TRUE(
            std::equal(played.begin(), played.end(), frames.begin() + at,
                       [](Frame a, Frame b) { return a.left == b.left && a.right == b.right; }))
            << "the cursor from " << at;
    }
}

TEST_F(TailMix, WithoutMusicTheTailIsTheWholeMixAndWithoutATailNoMixAtAll)
{
    EXPECT_EQ(CheckStart(dir.Path("out.wav"), {}, settings), std::nullopt);
    const fixture::Bytes alone = Render({});
    ASSERT_EQ(alone.size(), 44 + 4 * size_t{kTail});
    EXPECT_EQ(Render({}, 3), alone);
    const Frames frames = FramesOf(alone);
    EXPECT_NE(frames[kTail / 2].left, 0);

    settings.tailFrames = 0;
    EXPECT_EQ(CheckStart(dir.Path("out.wav"), {}, settings), IDS_NO_MUSIC);
}

} // namespace
