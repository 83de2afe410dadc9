// The tone forms for speakers and the noise bed, read back from the mixes themselves: the
// pulsation a listener hears, its rate against the curve, the pulses' edges, and the same
// bytes from every number of jobs and from excerpts.

#include "engine/model/CBeatCurve.h"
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

class ToneFormMix : public ::testing::Test
{
protected:
    // A mix of `seconds` of near-silent music (the tone then sits at its minimum volume,
    // raised to the full 100 % here) with the form, the noise and the curve given; a 150 Hz
    // carrier, with its second harmonic when `harmonic`.
    fixture::Bytes Render(uint32_t seconds, ToneForm form, const CBeatCurve& curve,
                          NoiseColor noise = NoiseColor::Off, int jobs = 1, uint32_t from = 0,
                          uint32_t to = 0, bool harmonic = false)
    {
        const std::string input = dir.Path("quiet.wav");
        if (!std::filesystem::exists(input))
            fixture::WriteBytes(input, model::WavOf(model::Constant(seconds * kRate, 1, 1)));
        PlaylistEntry entry;
        EXPECT_EQ(ReadEntry(input, entry).error, SourceError::None);
        MixSettings settings;
        settings.sound.minVolume = 100;
        settings.sound.carrierHz = 150;
        settings.sound.mediumTone = harmonic;
        settings.sound.form = form;
        settings.sound.noise = noise;
        MixParams params = MakeMixParams(dir.Path("out.wav"), {entry}, settings, curve);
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

    // The loudness a listener hears: the left channel rectified and averaged over `window`
    // frames (a few periods of the carrier), one value a frame.
    static std::vector<double> Envelope(const Frames& frames, uint32_t window)
    {
        std::vector<double> envelope(frames.size(), 0.0);
        double sum = 0.0;
        for (size_t n = 0; n < frames.size(); ++n) {
            sum += std::abs(frames[n].left);
            if (n >= window)
                sum -= std::abs(frames[n - window].left);
            envelope[n] = sum / window;
        }
        return envelope;
    }

    // The frequency from lowHz to highHz (in 0.01 Hz steps) at which the envelope's frames
    // [from, to) pulsate most strongly.
    static double PulseHz(const std::vector<double>& envelope, size_t from, size_t to, double lowHz,
                          double highHz)
    {
        double mean = 0.0;
        for (size_t n = from; n < to; ++n)
            mean += envelope[n];
        mean /= static_cast<double>(to - from);
        double best = lowHz;
        double bestPower = -1.0;
        for (double f = lowHz; f <= highHz; f += 0.01) {
            double re = 0.0;
            double im = 0.0;
            const double w = 2.0 * kPi * f / kRate;
            for (size_t n = from; n < to; n += 32) { // the envelope is smooth: every 32nd frame
                re += (envelope[n] - mean) * std::cos(w * static_cast<double>(n));
                im += (envelope[n] - mean) * std::sin(w * static_cast<double>(n));
            }
            if (re * re + im * im > bestPower) {
                bestPower = re * re + im * im;
                best = f;
            }
        }
        return best;
    }

    fixture::TempDir dir;
};

TEST_F(ToneFormMix, SpeakerFormsPulseAtTheCurvesBeatInBothEars)
{
    CBeatCurve flat;
    flat.SetConstant(7.0 / kBeatScaleHz);
    for (const ToneForm form : {ToneForm::Monaural, ToneForm::Isochronic}) {
        SCOPED_TRACE(ToneFormName(form));
        const Frames mix = FramesOf(Render(12, form, flat));
        ASSERT_EQ(mix.size(), 12u * kRate);
        for (size_t n = 0; n < mix.size(); ++n)
            ASSERT_EQ(mix[n].left, mix[n].right) << n;
        // Past the tone's 3 s fade-in and before its fade-out.
        const std::vector<double> envelope = Envelope(mix, kRate / 150 * 2);
        EXPECT_NEAR(PulseHz(envelope, 3 * kRate, 9 * kRate, 2.0, 15.0), 7.0, 0.1);
    }
    // The binaural form pulses in neither ear alone: the beat is made in the head.
    const Frames binaural = FramesOf(Render(12, ToneForm::Binaural, flat));
    const std::vector<double> envelope = Envelope(binaural, kRate / 150 * 2);
    double low = 1e9;
    double high = 0.0;
    for (size_t n = 3 * kRate; n < 9 * kRate; ++n) {
        low = std::min(low, envelope[n]);
        high = std::max(high, envelope[n]);
    }
    EXPECT_LT(high - low, 0.05 * high);
}

TEST_F(ToneFormMix, PulsesFollowAGlide)
{
    CBeatCurve glide; // 4 Hz at the start to 12 Hz at the end of a 24 s mix
    glide.SetPoint(0, 0.0, 4.0 / kBeatScaleHz);
    glide.SetPoint(1, 1.0, 12.0 / kBeatScaleHz);
    for (const ToneForm form : {ToneForm::Monaural, ToneForm::Isochronic}) {
        SCOPED_TRACE(ToneFormName(form));
        const Frames mix = FramesOf(Render(24, form, glide));
        const std::vector<double> envelope = Envelope(mix, kRate / 150 * 2);
        for (const uint32_t second : {5u, 9u, 13u, 17u}) {
            SCOPED_TRACE(second);
            // Two seconds around the moment; the beat there is 4 + 8 * second / 24 Hz.
            const double expected = 4.0 + 8.0 * second / 24.0;
            EXPECT_NEAR(PulseHz(envelope, (second - 1) * kRate, (second + 1) * kRate, 2.0, 15.0),
                        expected, 0.4);
        }
    }
}

TEST_F(ToneFormMix, IsochronicPulsesSwitchWithoutAClick)
{
    // At the fastest beat the pulses are shortest: still no sample steps further than the
    // carrier itself moves plus a ramp's share (a hard switch would step by the whole tone).
    CBeatCurve fastest; // 29.1 Hz: not a divisor of the carrier, so edges meet every phase of it
    fastest.SetConstant(0.97);
    const Frames mix = FramesOf(Render(8, ToneForm::Isochronic, fastest));
    int peak = 0;
    int step = 0;
    for (size_t n = 3 * kRate; n + 1 < mix.size() - 3 * kRate; ++n) {
        peak = std::max(peak, std::abs(mix[n].left));
        step = std::max(step, std::abs(mix[n + 1].left - mix[n].left));
    }
    ASSERT_GT(peak, 1000);
    // The carrier moves by up to 2 pi 150 / 44100 = 0.021 of the peak a frame, a ramp over a
    // tenth of the pulse's 1515 frames by pi / 303 = 0.010 of it.
    EXPECT_LT(step, peak * 0.06);
    // And the pulses do switch: some frames near silence, some near the peak.
    const std::vector<double> envelope = Envelope(mix, kRate / 150);
    double low = 1e9;
    for (size_t n = 3 * kRate; n < 4 * kRate; ++n)
        low = std::min(low, envelope[n]);
    EXPECT_LT(low, 0.1 * peak);
}

TEST_F(ToneFormMix, EveryJobCountAndExcerptGivesTheSameBytes)
{
    CBeatCurve curve;
    curve.SetConstant(0.2);
    const CurvePoint step{0.6, 0.5};
    curve.InsertPoint(&step);
    struct Case
    {
        ToneForm form;
        NoiseColor noise;
    };
    for (const Case c :
         {Case{ToneForm::Monaural, NoiseColor::Pink}, Case{ToneForm::Isochronic, NoiseColor::Brown},
          Case{ToneForm::Binaural, NoiseColor::White}}) {
        SCOPED_TRACE(std::string(ToneFormName(c.form)) + " " + NoiseColorName(c.noise));
        // Longer than two noise blocks, so that chunks and blocks cross each other.
        const fixture::Bytes whole = Render(5, c.form, curve, c.noise, 1, 0, 0, true);
        const Frames wholeFrames = FramesOf(whole);
        for (const int jobs : {2, 3, 8})
            EXPECT_TRUE(Render(5, c.form, curve, c.noise, jobs, 0, 0, true) == whole) << jobs;
        for (const auto& [from, to] : {std::pair<uint32_t, uint32_t>{70000, 150000},
                                       std::pair<uint32_t, uint32_t>{131072, 0}}) {
            const Frames excerpt = FramesOf(Render(5, c.form, curve, c.noise, 3, from, to, true));
            const uint32_t end = to == 0 ? static_cast<uint32_t>(wholeFrames.size()) : to;
            ASSERT_EQ(excerpt.size(), end - from);
            for (uint32_t n = 0; n < excerpt.size(); ++n) {
                ASSERT_EQ(excerpt[n].left, wholeFrames[from + n].left) << from + n;
                ASSERT_EQ(excerpt[n].right, wholeFrames[from + n].right) << from + n;
            }
        }
    }
}

} // namespace
