// The lanes beside the beat, read back from the mixes themselves: a flat lane is today's mix
// to the byte; the carrier moves without a click and at the lane's frequency in both ears; the
// tone's, the noise's and the music's levels follow their lanes; every number of jobs and every
// excerpt gives the same bytes.

#include "engine/model/CBeatCurve.h"
#include "engine/model/MixLanes.h"
#include "engine/model/MixSettings.h"
#include "engine/run/CRenderRun.h"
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
constexpr double kPi = 3.141592653589793;
constexpr uint32_t kSeconds = 16;

class LaneMix : public ::testing::Test
{
protected:
    LaneMix() { curve.SetConstant(FlatBeatLevel(6)); }

    // A mix of kSeconds of music (a patterned one, or a constant level) under a 150 Hz carrier
    // at its full minimum volume, with the lanes given.
    fixture::Bytes Render(const MixLanes* lanes, int jobs = 1, uint32_t from = 0, uint32_t to = 0,
                          NoiseColor noise = NoiseColor::Off, bool constant = false)
    {
        const std::string input = dir.Path(constant ? "level.wav" : "music.wav");
        if (!std::filesystem::exists(input))
            fixture::WriteBytes(
                input, model::WavOf(constant ? model::Constant(kSeconds * kRate, 20000, -20000)
                                             : model::Pattern(kSeconds * kRate, 3)));
        PlaylistEntry entry;
        EXPECT_EQ(ReadEntry(input, entry).error, SourceError::None);
        MixSettings settings;
        settings.sound.minVolume = 100;
        settings.sound.carrierHz = 150;
        settings.sound.mediumTone = true;
        settings.sound.noise = noise;
        MixParams params =
            MakeMixParams(dir.Path("out.wav"), {entry}, settings, curve, std::string(), lanes);
        params.jobs = jobs;
        params.fromFrame = from;
        params.toFrame = to;
        fixture::RecordingHost host;
        CRenderRun run(host);
        run.SetParams(params);
        run.RunMix();
        EXPECT_EQ(host.completions, 1);
        return fixture::ReadBytes(params.outputPath);
    }

    // The same mix at 2, 3 and 8 jobs and in excerpts: the very bytes of the one-job mix.
    void ExpectSameEverywhere(const MixLanes* lanes, const fixture::Bytes& whole,
                              NoiseColor noise = NoiseColor::Off, bool constant = false)
    {
        for (const int jobs : {2, 3, 8})
            EXPECT_EQ(Render(lanes, jobs, 0, 0, noise, constant), whole) << jobs << " jobs";
        for (const int jobs : {1, 3}) {
            const uint32_t from = 5 * kRate + 77;
            const uint32_t to = 11 * kRate + 5;
            const fixture::Bytes excerpt = Render(lanes, jobs, from, to, noise, constant);
            ASSERT_EQ(excerpt.size(), 44 + 4 * size_t{to - from});
            EXPECT_TRUE(std::equal(excerpt.begin() + 44, excerpt.end(),
                                   whole.begin() + 44 + 4 * size_t{from}))
                << "excerpt at " << jobs << " jobs";
        }
    }

    fixture::TempDir dir;
    CBeatCurve curve;
};

// Seconds s of the mix as a lane's x.
double X(double s)
{
    return s / kSeconds;
}

TEST_F(LaneMix, LanesFlatAtTheirSettingsLeaveEveryByte)
{
    for (const NoiseColor noise : {NoiseColor::Off, NoiseColor::Pink}) {
        const fixture::Bytes plain = Render(nullptr, 1, 0, 0, noise);
        MixLanes lanes;
        const ToneSound sound = [&] {
            ToneSound s;
            s.carrierHz = 150;
            return s;
        }();
        for (const LaneInfo& info : kLaneInfos) {
            const double flat = LaneSetting(info.lane, sound);
            lanes.Set(info.lane, {{0.0, flat}, {0.5, flat}, {1.0, flat}});
        }
        EXPECT_EQ(Render(&lanes, 1, 0, 0, noise), plain);
        EXPECT_EQ(Render(&lanes, 3, 0, 0, noise), plain);
    }
}

// The carrier's zero crossings upward in ear `right` (false: left), as times in frames found
// between the samples.
std::vector<double> Crossings(const Frames& frames, bool right)
{
    std::vector<double> at;
    for (size_t n = 1; n < frames.size(); ++n) {
        const double a = right ? frames[n - 1].right : frames[n - 1].left;
        const double b = right ? frames[n].right : frames[n].left;
        if (a < 0.0 && b >= 0.0)
            at.push_back(static_cast<double>(n - 1) + a / (a - b));
    }
    return at;
}

// The mean frequency over [from, to) s from the crossings inside it: whole cycles over their
// time, which for a frequency moving linearly is its value in the middle of that time.
double MeanHz(const std::vector<double>& crossings, double from, double to, double* middle)
{
    std::vector<double> inside;
    for (const double c : crossings)
        if (c >= from * kRate && c < to * kRate)
            inside.push_back(c);
    if (inside.size() < 2)
        return 0.0;
    *middle = (inside.front() + inside.back()) / 2.0 / kRate;
    return static_cast<double>(inside.size() - 1) / ((inside.back() - inside.front()) / kRate);
}

TEST_F(LaneMix, CarrierGlidesAndStepsWithoutAClickAtTheLanesFrequency)
{
    // Steps up and down, held, and a glide, at fractions of a Hz that leave each stretch with
    // a part of a cycle: a phase started afresh at a point would jump there.
    const std::vector<CurvePoint> points = {{0.0, 123.4},   {X(4), 123.4}, {X(4), 400.0},
                                            {X(7), 400.0},  {X(7), 97.3},  {X(10), 97.3},
                                            {X(14), 600.0}, {1.0, 600.0}};
    MixLanes lanes;
    lanes.Set(Lane::Carrier, points);
    CBeatCurve lane;
    BuildCurveFromPoints(points, lane);

    // Bytes first: with music under the tone, at every job count and excerpt.
    ExpectSameEverywhere(&lanes, Render(&lanes));

    // The tone alone: a tone lane of 0 would silence it, so the music lane silences the music.
    lanes.Set(Lane::Music, {{0.0, 0.0}, {1.0, 0.0}});
    // Without harmonics, so that each crossing is the carrier's.
    const auto tone = [&] {
        const std::string input = dir.Path("music.wav");
        PlaylistEntry entry;
        EXPECT_EQ(ReadEntry(input, entry).error, SourceError::None);
        MixSettings settings;
        settings.sound.minVolume = 100;
        settings.sound.carrierHz = 150;
        MixParams params =
            MakeMixParams(dir.Path("tone.wav"), {entry}, settings, curve, std::string(), &lanes);
        fixture::RecordingHost host;
        CRenderRun run(host);
        run.SetParams(params);
        run.RunMix();
        return FramesOf(fixture::ReadBytes(params.outputPath));
    }();
    ASSERT_EQ(tone.size(), size_t{kSeconds} * kRate);
    // No sample moves further than a full-scale sine of the highest frequency can, with a
    // step of rounding: a phase jump at a re-tune would.
    double amplitude = 0.0;
    for (const Frame& f : tone)
        amplitude = std::max({amplitude, std::abs(static_cast<double>(f.left)),
                              std::abs(static_cast<double>(f.right))});
    const double slope = amplitude * 2.0 * kPi * (600.0 + 6.0) / kRate + 2.0;
    for (size_t n = 1; n < tone.size(); ++n) {
        ASSERT_LE(std::abs(tone[n].left - tone[n - 1].left), slope) << "left, frame " << n;
        ASSERT_LE(std::abs(tone[n].right - tone[n - 1].right), slope) << "right, frame " << n;
    }
    // The frequencies, held and gliding, in windows away from the steps and the tone's ramps.
    const std::vector<double> left = Crossings(tone, false);
    const std::vector<double> right = Crossings(tone, true);
    const double windows[][2] = {{3.0, 3.9},   {4.1, 6.9},   {7.1, 9.9},
                                 {10.2, 10.7}, {11.5, 12.0}, {13.3, 13.9}};
    for (const auto& w : windows) {
        double middle = 0.0;
        const double hz = MeanHz(left, w[0], w[1], &middle);
        EXPECT_NEAR(hz, lane.Evaluate(X(middle)), 0.05) << "left from " << w[0] << " s";
        const double rightHz = MeanHz(right, w[0], w[1], &middle);
        EXPECT_NEAR(rightHz, lane.Evaluate(X(middle)) + 6.0, 0.05) << "right from " << w[0] << " s";
    }
}

// The peak of frames [from, to) of one ear.
double Peak(const Frames& frames, double from, double to, bool right = false)
{
    double peak = 0.0;
    for (auto n = static_cast<size_t>(from * kRate); n < static_cast<size_t>(to * kRate); ++n)
        peak =
            std::max(peak, std::abs(static_cast<double>(right ? frames[n].right : frames[n].left)));
    return peak;
}

double Db(double ratio)
{
    return 20.0 * std::log10(ratio);
}

TEST_F(LaneMix, TheTonesAndTheMusicsLevelsFollowTheirLanes)
{
    // The music alone (the tone's lane at 0): a constant level brought to its lane.
    const std::vector<CurvePoint> music = {{0.0, 100.0}, {X(4), 100.0}, {X(4), 50.0},
                                           {X(8), 50.0}, {X(12), 10.0}, {1.0, 100.0}};
    MixLanes lanes;
    lanes.Set(Lane::Tone, {{0.0, 0.0}, {1.0, 0.0}});
    lanes.Set(Lane::Music, music);
    CBeatCurve musicLane;
    BuildCurveFromPoints(music, musicLane);
    const fixture::Bytes musicBytes = Render(&lanes, 1, 0, 0, NoiseColor::Off, true);
    const Frames heard = FramesOf(musicBytes);
    for (size_t n = 0; n < heard.size(); n += 997) {
        const double lane = musicLane.Evaluate(static_cast<double>(n) / heard.size()) / 100.0;
        EXPECT_NEAR(Db(heard[n].left / 20000.0), Db(lane), 0.1) << "frame " << n;
        EXPECT_NEAR(Db(-heard[n].right / 20000.0), Db(lane), 0.1) << "frame " << n;
    }
    ExpectSameEverywhere(&lanes, musicBytes, NoiseColor::Off, true);

    // The tone's share (the music silenced by its lane): its peak in short windows against
    // the tone at 100 % in the first seconds.
    const std::vector<CurvePoint> tone = {{0.0, 100.0}, {X(5), 100.0}, {X(5), 50.0},
                                          {X(8), 50.0}, {X(12), 20.0}, {1.0, 20.0}};
    lanes.Set(Lane::Tone, tone);
    lanes.Set(Lane::Music, {{0.0, 0.0}, {1.0, 0.0}});
    CBeatCurve toneLane;
    BuildCurveFromPoints(tone, toneLane);
    const fixture::Bytes toneBytes = Render(&lanes);
    const Frames toneFrames = FramesOf(toneBytes);
    const double full = Peak(toneFrames, 3.5, 4.5);
    for (const double at : {5.5, 7.0, 9.0, 10.0, 11.0, 13.0}) {
        const double lane = toneLane.Evaluate(X(at)) / 100.0;
        EXPECT_NEAR(Db(Peak(toneFrames, at - 0.02, at + 0.02) / full), Db(lane), 0.1) << at << " s";
    }
    ExpectSameEverywhere(&lanes, toneBytes);
}

TEST_F(LaneMix, TheNoiseFollowsItsLaneAsItsLevelWould)
{
    // The noise's lane held at 80 % plays the mix of a noise level of 80 there, and at 0 the
    // tone alone (the bed's shares as the setting makes them); between, it moves.
    MixLanes lanes;
    lanes.Set(Lane::Noise, {{0.0, 80.0}, {X(6), 80.0}, {X(6), 0.0}, {X(9), 0.0}, {1.0, 60.0}});
    const Frames laned = FramesOf(Render(&lanes, 1, 0, 0, NoiseColor::White));
    MixLanes at80;
    at80.Set(Lane::Noise, {{0.0, 80.0}, {1.0, 80.0}});
    const Frames flat80 = FramesOf(Render(&at80, 1, 0, 0, NoiseColor::White));
    const Frames quiet = FramesOf(Render(nullptr));
    for (uint32_t n = 0; n < 6 * kRate; n += 101)
        ASSERT_NEAR(laned[n].left, flat80[n].left, 1) << n;
    // Without noise the tone takes the whole bed: the mix without noise, within a rounding.
    for (uint32_t n = 6 * kRate + 10; n < 9 * kRate; n += 101)
        ASSERT_NEAR(laned[n].left, quiet[n].left, 1) << n;
    double differs = 0.0;
    for (uint32_t n = 10 * kRate; n < 15 * kRate; ++n)
        differs = std::max(differs, std::abs(static_cast<double>(laned[n].left) - quiet[n].left));
    EXPECT_GT(differs, 100.0);
}

// A sleep ending and a gentle start: the mix rises from silence and falls to it, its last
// frames digital silence, and the loudness halfway through a fade as the shape gives it.
TEST_F(LaneMix, FadesStartAndEndInSilence)
{
    LanePoints points;
    ShapeFades(points, ToneSound(), kSeconds * kRate, 3 * kRate, 4 * kRate);
    MixLanes lanes;
    lanes.SetAll(points);
    const fixture::Bytes bytes = Render(&lanes, 1, 0, 0, NoiseColor::Pink, true);
    const Frames frames = FramesOf(bytes);
    ASSERT_EQ(frames.size(), size_t{kSeconds} * kRate);
    EXPECT_EQ(frames.front().left, 0);
    EXPECT_EQ(frames.front().right, 0);
    for (size_t n = frames.size() - 20; n < frames.size(); ++n) {
        EXPECT_EQ(frames[n].left, 0) << n;
        EXPECT_EQ(frames[n].right, 0) << n;
    }
    ExpectSameEverywhere(&lanes, bytes, NoiseColor::Pink, true);

    // The music alone (the tone's lane at 0) halfway through each fade: the fraction 1/2 to
    // the power 5/3, -8.4 dB.
    LanePoints silent;
    silent[static_cast<size_t>(Lane::Tone)] = {{0.0, 0.0}, {1.0, 0.0}};
    ShapeFades(silent, ToneSound(), kSeconds * kRate, 3 * kRate, 4 * kRate);
    lanes.SetAll(silent);
    const Frames music = FramesOf(Render(&lanes, 1, 0, 0, NoiseColor::Off, true));
    const double half = Db(std::pow(0.5, 5.0 / 3.0));
    EXPECT_NEAR(Db(music[static_cast<size_t>(1.5 * kRate)].left / 20000.0), half, 0.1);
    EXPECT_NEAR(Db(music[static_cast<size_t>(14.0 * kRate)].left / 20000.0), half, 0.1);
    EXPECT_EQ(music[static_cast<size_t>(6.0 * kRate)].left, 20000);
}

} // namespace
