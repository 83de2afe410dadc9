// The beat laid on the music itself, read back from the mixes: the pulse and the swell at the
// curve's beat and at their depth, without a click where the curve steps, and the same bytes
// at every number of jobs and in every excerpt, across a cross-fade.

#include "engine/model/CBeatCurve.h"
#include "engine/model/MixLanes.h"
#include "engine/model/MixSettings.h"
#include "engine/run/CRenderRun.h"
#include "support/MixModel.h"
#include "support/RecordingHost.h"
#include "support/ToneMeasure.h"
#include "support/WavFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

using model::Frames;

constexpr uint32_t kRate = 44100;
constexpr double kPi = 3.141592653589793;
constexpr uint32_t kSeconds = 12;
constexpr int16_t kLevel = 20000;

class MusicBeatMix : public ::testing::Test
{
protected:
    struct Mix
    {
        MusicBeat beat = MusicBeat::Pulse;
        int depth = 50;
        bool constant = true; // a constant level, the tone silenced: the music's gain itself
        int jobs = 1;
        uint32_t from = 0;
        uint32_t to = 0;
        std::vector<double> sines = {}; // Hz: sines for music, the tone silenced
    };

    fixture::Bytes Render(const Mix& mix)
    {
        std::vector<PlaylistEntry> entries;
        // Two entries cross-fading for patterned music, one for the constant level.
        const bool alone = mix.constant || !mix.sines.empty(); // the tone silenced
        const int count = alone ? 1 : 2;
        std::string name = mix.constant ? "level" : "music";
        for (const double hz : mix.sines)
            name += "-" + std::to_string(hz);
        for (int i = 0; i < count; ++i) {
            const std::string input = dir.Path(name + std::to_string(i) + ".wav");
            // The cross-fade takes its 2 s from the two.
            const size_t frames = size_t{kSeconds} * kRate / count + size_t{kRate} * (count - 1);
            if (!std::filesystem::exists(input))
                fixture::WriteBytes(
                    input, model::WavOf(!mix.sines.empty() ? Sines(mix.sines, frames)
                                        : mix.constant ? model::Constant(frames, kLevel, -kLevel)
                                                       : model::Pattern(frames, 3 + i)));
            PlaylistEntry entry;
            EXPECT_EQ(ReadEntry(input, entry).error, SourceError::None);
            entries.push_back(entry);
        }
        MixSettings settings;
        settings.fadeSeconds = 2;
        settings.sound.minVolume = 100;
        settings.sound.carrierHz = 150;
        settings.sound.musicBeat = mix.beat;
        settings.sound.musicBeatDepth = mix.depth;
        MixLanes silent;
        silent.Set(Lane::Tone, {{0.0, 0.0}, {1.0, 0.0}});
        MixParams params = MakeMixParams(dir.Path("out.wav"), entries, settings, curve,
                                         std::string(), alone ? &silent : nullptr);
        params.jobs = mix.jobs;
        params.fromFrame = mix.from;
        params.toFrame = mix.to;
        fixture::RecordingHost host;
        CRenderRun run(host);
        run.SetParams(params);
        run.RunMix();
        EXPECT_EQ(host.completions, 1);
        return fixture::ReadBytes(params.outputPath);
    }

    // The mix at 2, 3 and 8 jobs and in excerpts: the very bytes of the one-job mix.
    void ExpectSameEverywhere(Mix mix, const fixture::Bytes& whole)
    {
        for (const int jobs : {2, 3, 8}) {
            mix.jobs = jobs;
            EXPECT_EQ(Render(mix), whole) << jobs << " jobs";
        }
        for (const int jobs : {1, 3}) {
            mix.jobs = jobs;
            mix.from = 4 * kRate + 77;
            mix.to = 9 * kRate + 5;
            const fixture::Bytes excerpt = Render(mix);
            ASSERT_EQ(excerpt.size(), 44 + 4 * size_t{mix.to - mix.from});
            EXPECT_TRUE(std::equal(excerpt.begin() + 44, excerpt.end(),
                                   whole.begin() + 44 + 4 * size_t{mix.from}))
                << "excerpt at " << jobs << " jobs";
        }
    }

    // The left ear's samples as the music's gain: 1 where the level is untouched.
    static std::vector<float> Gains(const fixture::Bytes& wav)
    {
        std::vector<float> gains;
        for (size_t at = 44; at + 4 <= wav.size(); at += 4)
            gains.push_back(static_cast<float>(static_cast<int16_t>(wav[at] | wav[at + 1] << 8)) /
                            kLevel);
        return gains;
    }

    // Sines of hz, 6000 each, in both ears.
    static Frames Sines(const std::vector<double>& hz, size_t frames)
    {
        Frames out(frames);
        for (size_t n = 0; n < frames; ++n) {
            double v = 0.0;
            for (const double f : hz)
                v += 6000.0 * std::sin(2.0 * kPi * f * static_cast<double>(n) / kRate);
            const auto s = static_cast<int16_t>(std::lround(v));
            out[n] = Frame{s, s};
        }
        return out;
    }

    // An ear's samples, full scale 1.
    static std::vector<float> Ear(const fixture::Bytes& wav, bool right)
    {
        std::vector<float> ear;
        for (size_t at = 44 + (right ? 2 : 0); at + 2 <= wav.size(); at += 4)
            ear.push_back(static_cast<float>(static_cast<int16_t>(wav[at] | wav[at + 1] << 8)) /
                          32768.0f);
        return ear;
    }

    fixture::TempDir dir;
    CBeatCurve curve;
};

double Db(double ratio)
{
    return 20.0 * std::log10(ratio);
}

TEST_F(MusicBeatMix, PulseAndSwellBeatAtTheCurvesBeatAndDepth)
{
    curve.SetConstant(FlatBeatLevel(6));
    for (const MusicBeat beat : {MusicBeat::Pulse, MusicBeat::Swell}) {
        for (const int depth : {30, 50, 90}) {
            const std::vector<float> gains = Gains(Render({beat, depth}));
            ASSERT_EQ(gains.size(), size_t{kSeconds} * kRate);
            // The envelope's spectrum peaks at the beat.
            const fixture::ToneMeter meter(gains, kRate, kRate, 10 * kRate);
            EXPECT_NEAR(meter.PeakFrequency(3.0, 9.0), 6.0, 0.05)
                << MusicBeatName(beat) << " at " << depth << " %";
            // It dips by the depth: from full level down to 1 - depth.
            const auto [low, high] = std::minmax_element(gains.begin() + kRate, gains.end());
            EXPECT_NEAR(Db(*low / *high), Db(1.0 - depth / 100.0), 1.0)
                << MusicBeatName(beat) << " at " << depth << " %";
            EXPECT_NEAR(*high, 1.0, 1e-3);
        }
    }
}

TEST_F(MusicBeatMix, TheBeatCarriesItsPhaseAcrossAStepAndAGlide)
{
    // 6 Hz, a step up to 14 Hz, a glide down to 2 Hz: a phase started afresh at the step would
    // jump the gain there.
    BuildCurveFromPoints({{0.0, FlatBeatLevel(6)},
                          {0.5, FlatBeatLevel(6)},
                          {0.5, FlatBeatLevel(14)},
                          {0.6, FlatBeatLevel(14)},
                          {1.0, FlatBeatLevel(2)}},
                         curve);
    for (const MusicBeat beat : {MusicBeat::Pulse, MusicBeat::Swell}) {
        const std::vector<float> gains = Gains(Render({beat, 100}));
        // The steepest a gain moves at 14 Hz: the pulse's ramps (a tenth of a beat, raised
        // cosine), the swell's sine; with a step of rounding.
        const double steepest =
            beat == MusicBeat::Pulse ? kPi / 2.0 * 14.0 / (0.1 * kRate) : kPi * 14.0 / kRate;
        for (size_t n = 1; n < gains.size(); ++n)
            ASSERT_LE(std::abs(gains[n] - gains[n - 1]), steepest + 2.0 / kLevel)
                << MusicBeatName(beat) << ", frame " << n;
        // And it follows the glide: about 9 Hz a third of the way down it.
        const fixture::ToneMeter glide(gains, kRate, static_cast<size_t>(9.0 * kRate), kRate / 2);
        const double x = 9.25 / kSeconds;
        EXPECT_NEAR(glide.PeakFrequency(5.0, 13.0), curve.Evaluate(x) * kBeatScaleHz, 0.3)
            << MusicBeatName(beat);
    }
}

TEST_F(MusicBeatMix, EveryJobCountAndExcerptGivesTheSameBytes)
{
    BuildCurveFromPoints(
        {{0.0, FlatBeatLevel(20)}, {0.5, FlatBeatLevel(4)}, {1.0, FlatBeatLevel(10)}}, curve);
    for (const MusicBeat beat : {MusicBeat::Pulse, MusicBeat::Swell, MusicBeat::Shift}) {
        const Mix mix{beat, 70, false};
        const fixture::Bytes whole = Render(mix);
        ExpectSameEverywhere(mix, whole);
        // And the beat is there: the mix differs from the one without it.
        EXPECT_NE(whole, Render({MusicBeat::Off, 70, false})) << MusicBeatName(beat);
    }
}

TEST_F(MusicBeatMix, ShiftMovesEachPartialDownInTheLeftEarAndUpInTheRight)
{
    // A beat of 10 Hz: each partial at f - 5 Hz in the left ear, f + 5 Hz in the right, across
    // the band.
    curve.SetConstant(FlatBeatLevel(10));
    const std::vector<double> partials = {40.0, 160.0, 1000.0, 5000.0, 16000.0};
    Mix mix{MusicBeat::Shift, 100};
    mix.sines = partials;
    const fixture::Bytes wav = Render(mix);
    for (const bool right : {false, true}) {
        const fixture::ToneMeter meter(Ear(wav, right), kRate, kRate, 8 * kRate);
        for (const double f : partials) {
            SCOPED_TRACE(std::to_string(f) + (right ? " Hz, right" : " Hz, left"));
            const double wanted = right ? f + 5.0 : f - 5.0;
            const double unwanted = right ? f - 5.0 : f + 5.0;
            EXPECT_NEAR(meter.PeakFrequency(wanted - 0.5, wanted + 0.5), wanted, 0.01);
            EXPECT_LT(Db(meter.Amplitude(unwanted) / meter.Amplitude(wanted)), -40.0);
        }
    }
}

TEST_F(MusicBeatMix, ShiftFollowsAGlideOfTheCurve)
{
    BuildCurveFromPoints({{0.0, FlatBeatLevel(4)}, {1.0, FlatBeatLevel(28)}}, curve);
    Mix mix{MusicBeat::Shift, 100};
    mix.sines = {1000.0};
    const fixture::Bytes wav = Render(mix);
    const std::vector<float> left = Ear(wav, false);
    const std::vector<float> right = Ear(wav, true);
    for (const double from : {2.0, 5.0, 9.0}) {
        const double beat = curve.Evaluate((from + 0.5) / kSeconds) * kBeatScaleHz;
        const auto first = static_cast<size_t>(from * kRate);
        const fixture::ToneMeter l(left, kRate, first, kRate);
        const fixture::ToneMeter r(right, kRate, first, kRate);
        EXPECT_NEAR(l.PeakFrequency(1000.0 - beat / 2 - 1.0, 1000.0 - beat / 2 + 1.0),
                    1000.0 - beat / 2, 0.05)
            << from << " s";
        EXPECT_NEAR(r.PeakFrequency(1000.0 + beat / 2 - 1.0, 1000.0 + beat / 2 + 1.0),
                    1000.0 + beat / 2, 0.05)
            << from << " s";
    }
}

} // namespace
