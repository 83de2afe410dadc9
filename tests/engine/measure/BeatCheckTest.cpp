#include "engine/measure/BeatCheck.h"

#include "engine/measure/BeatAgainst.h"
#include "engine/model/MixFile.h"

#include "engine/model/MixSettings.h"

#include "engine/model/CBeatCurve.h"
#include "engine/sound/CToneGenerator.h"
#include "engine/sound/NoiseGenerator.h"
#include "support/EncodeAudio.h"
#include "support/MusicFixture.h"
#include "support/SignalSource.h"
#include "support/WavFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kRate = 44100;

std::vector<BeatWindow> Check(const fixture::Signal& signal, double seconds,
                              BeatCheckSettings settings = {})
{
    fixture::SignalSource source(signal, static_cast<uint64_t>(seconds * kRate));
    std::vector<BeatWindow> windows;
    const SourceError error =
        BeatCheck(settings).Run(source, [&](const BeatWindow& w) { windows.push_back(w); });
    EXPECT_EQ(error, SourceError::None);
    return windows;
}

std::string Describe(const BeatWindow& w)
{
    char text[256];
    std::snprintf(text, sizeof text,
                  "t %.1f %s%s beat %.4f L %.3f R %.3f level %.1f sep %s%.1f music %.1f", w.time,
                  w.form ? ToneFormName(*w.form) : "none", w.sure ? "" : " (unsure)", w.beatHz,
                  w.carrierLeftHz, w.carrierRightHz, w.levelDb, w.separationAtLeast ? ">=" : "",
                  w.separationDb, w.musicDb);
    return text;
}

// What lies under the tone: pink noise, the music fixture, or nothing; its RMS is kBedRms.
enum class Bed
{
    None,
    Pink,
    Music,
};
constexpr double kBedRms = 0.1;

struct BedSignal
{
    Bed bed;
    double gain = 1.0;
    NoiseGenerator noise{NoiseColor::Pink};
    fixture::MusicFixture music;

    void Add(uint64_t n, double* l, double* r)
    {
        double a = 0.0;
        double b = 0.0;
        if (bed == Bed::Pink) {
            noise.Next(static_cast<uint32_t>(n), &a, &b);
            a *= kBedRms / NoiseGenerator::kRms;
            b *= kBedRms / NoiseGenerator::kRms;
        } else if (bed == Bed::Music) {
            music.Frame(n, &a, &b);
        }
        *l += gain * a;
        *r += gain * b;
    }
};

// A sine's peak amplitude whose RMS lies `under` dB under the bed's.
double AmplitudeUnder(double under)
{
    return kBedRms * std::sqrt(2.0) * std::pow(10.0, -under / 20.0);
}

const char* BedName(Bed bed)
{
    return bed == Bed::Pink ? "pink" : bed == Bed::Music ? "music" : "none";
}

// ---------------------------------------------------------------------------------------------

struct SteadyCase
{
    double carrier;
    double beat;
    Bed bed;
    double under; // dB the tone lies under the bed
    double window = BeatCheckSettings::kDefaultWindow;
};

class SteadyBinaural : public testing::TestWithParam<SteadyCase>
{
};

TEST_P(SteadyBinaural, FindsTheBeatAndCarrierWithinTheirTolerances)
{
    const SteadyCase c = GetParam();
    auto bed = std::make_shared<BedSignal>();
    bed->bed = c.bed;
    const double a = c.bed == Bed::None ? 0.1 : AmplitudeUnder(c.under);
    const auto signal = [=](uint64_t n, double* l, double* r) {
        const double t = static_cast<double>(n) / kRate;
        *l = a * std::sin(2 * kPi * c.carrier * t);
        *r = a * std::sin(2 * kPi * (c.carrier + c.beat) * t + 1.0);
        bed->Add(n, l, r);
    };
    BeatCheckSettings settings;
    settings.windowSeconds = c.window;
    const std::vector<BeatWindow> windows = Check(signal, std::max(30.0, 2 * c.window), settings);
    ASSERT_FALSE(windows.empty());
    size_t sure = 0;
    for (const BeatWindow& w : windows) {
        SCOPED_TRACE(Describe(w));
        // Where the tone is lost under the bed the window may say so; it may not name another
        // form.
        EXPECT_NE(w.form, ToneForm::Monaural);
        EXPECT_NE(w.form, ToneForm::Isochronic);
        if (!w.sure)
            continue;
        ++sure;
        EXPECT_NEAR(w.beatHz, c.beat, 0.05);
        EXPECT_NEAR(w.carrierLeftHz, c.carrier, 0.5);
        EXPECT_NEAR(w.carrierRightHz, c.carrier + c.beat, 0.5);
    }
    // Most windows are sure of it (music's notes near the tone may make some unsure).
    EXPECT_GE(sure, windows.size() / 2);
    if (sure < windows.size() / 2)
        for (const BeatWindow& w : windows)
            ADD_FAILURE() << Describe(w);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SteadyBinaural,
    testing::Values(SteadyCase{60, 0.5, Bed::None, 0}, SteadyCase{110, 4, Bed::None, 0},
                    SteadyCase{500, 30, Bed::None, 0}, SteadyCase{150, -7, Bed::None, 0},
                    SteadyCase{60, 0.5, Bed::Pink, 10}, SteadyCase{113, 4, Bed::Pink, 20},
                    SteadyCase{200, 12.5, Bed::Pink, 20}, SteadyCase{500, 30, Bed::Pink, 20},
                    SteadyCase{150, 7, Bed::Pink, 25, 16.0}, SteadyCase{60, 2, Bed::Music, 10},
                    SteadyCase{127, 0.5, Bed::Music, 10}, SteadyCase{250, 10, Bed::Music, 15},
                    SteadyCase{480, 25, Bed::Music, 30, 16.0},
                    SteadyCase{150, 7, Bed::Pink, 30, 30.0},
                    SteadyCase{300, 10, Bed::Pink, 30, 16.0}, SteadyCase{500, 30, Bed::Pink, 30},
                    SteadyCase{200, 0.5, Bed::Pink, 30, 30.0},
                    SteadyCase{100, 2, Bed::Pink, 30, 60.0}, SteadyCase{200, 4, Bed::Music, 20}),
    [](const testing::TestParamInfo<SteadyCase>& info) {
        const SteadyCase& c = info.param;
        std::string name = std::to_string(static_cast<int>(c.carrier)) + "Hz_beat" +
                           std::to_string(static_cast<int>(std::abs(c.beat) * 10)) +
                           (c.beat < 0 ? "neg_" : "_") + BedName(c.bed) +
                           std::to_string(static_cast<int>(c.under)) + "dB";
        return name;
    });

// ---------------------------------------------------------------------------------------------

struct GlideCase
{
    double carrier;
    double beat;  // Hz at 0 s
    double glide; // Hz/s
    Bed bed;
    double under;
};

class GlidingBinaural : public testing::TestWithParam<GlideCase>
{
};

TEST_P(GlidingBinaural, FindsTheBeatAtEachWindowsMiddle)
{
    const GlideCase c = GetParam();
    auto bed = std::make_shared<BedSignal>();
    bed->bed = c.bed;
    const double a = AmplitudeUnder(c.under);
    const auto signal = [=](uint64_t n, double* l, double* r) {
        const double t = static_cast<double>(n) / kRate;
        *l = a * std::sin(2 * kPi * c.carrier * t);
        *r = a * std::sin(2 * kPi * ((c.carrier + c.beat) * t + c.glide * t * t / 2.0));
        bed->Add(n, l, r);
    };
    const std::vector<BeatWindow> windows = Check(signal, 30.0);
    size_t sure = 0;
    for (const BeatWindow& w : windows) {
        SCOPED_TRACE(Describe(w));
        EXPECT_NE(w.form, ToneForm::Monaural);
        EXPECT_NE(w.form, ToneForm::Isochronic);
        if (!w.sure)
            continue;
        ++sure;
        EXPECT_NEAR(w.beatHz, c.beat + c.glide * w.time, 0.25);
    }
    EXPECT_GE(sure, windows.size() * 2 / 3);
}

INSTANTIATE_TEST_SUITE_P(Table, GlidingBinaural,
                         testing::Values(GlideCase{150, 2, 0.5, Bed::Pink, 15},
                                         GlideCase{300, 25, -0.5, Bed::Pink, 15},
                                         GlideCase{100, 1, 0.25, Bed::Music, 10},
                                         GlideCase{450, 4, 0.1, Bed::None, 0}));

// ---------------------------------------------------------------------------------------------

struct SeparationCase
{
    double carrier;
    double beat;
    double separation; // dB, the other ear's tone under each ear's own
};

class BinauralSeparation : public testing::TestWithParam<SeparationCase>
{
};

TEST_P(BinauralSeparation, MeasuresHowFarTheOtherEarsToneLiesUnder)
{
    const SeparationCase c = GetParam();
    // The tone stands 57 dB over pink noise, so the floor lies under the other ear's tone.
    auto bed = std::make_shared<BedSignal>();
    bed->bed = Bed::Pink;
    bed->gain = 0.001;
    const double a = 0.1;
    const double k = a * std::pow(10.0, -c.separation / 20.0);
    const auto signal = [=](uint64_t n, double* l, double* r) {
        const double t = static_cast<double>(n) / kRate;
        const double left = 2 * kPi * c.carrier * t;
        const double right = 2 * kPi * (c.carrier + c.beat) * t + 0.7;
        *l = a * std::sin(left) + k * std::sin(right + 2.0);
        *r = a * std::sin(right) + k * std::sin(left - 1.0);
        bed->Add(n, l, r);
    };
    const std::vector<BeatWindow> windows = Check(signal, 20.0);
    ASSERT_FALSE(windows.empty());
    for (const BeatWindow& w : windows) {
        SCOPED_TRACE(Describe(w));
        ASSERT_EQ(w.form, ToneForm::Binaural);
        EXPECT_TRUE(w.sure);
        EXPECT_FALSE(w.separationAtLeast);
        EXPECT_NEAR(w.separationDb, c.separation, 2.0);
        EXPECT_NEAR(w.beatHz, c.beat, 0.05);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BinauralSeparation,
                         testing::Values(SeparationCase{150, 7, 10}, SeparationCase{200, 0.5, 10},
                                         SeparationCase{110, 4, 20}, SeparationCase{400, 15, 30},
                                         SeparationCase{150, 2, 40}, SeparationCase{250, 30, 50},
                                         SeparationCase{120, 6, 60}));

// ---------------------------------------------------------------------------------------------

struct PulseCase
{
    ToneForm form; // monaural: two sines a beat apart; isochronic: the program's own tone
    int carrier;
    double beat;
    Bed bed;
    double under;
};

class PulsingTone : public testing::TestWithParam<PulseCase>
{
};

TEST_P(PulsingTone, FindsTheFormAndThePulseRate)
{
    const PulseCase c = GetParam();
    auto bed = std::make_shared<BedSignal>();
    bed->bed = c.bed;
    const double a = c.bed == Bed::None ? 0.2 : AmplitudeUnder(c.under);
    auto curve = std::make_shared<CBeatCurve>();
    curve->SetConstant(c.beat / kBeatScaleHz);
    constexpr double kSeconds = 24.0;
    auto tone = std::make_shared<CToneGenerator>();
    tone->m_sound.carrierHz = c.carrier;
    tone->m_pCurve = curve.get();
    tone->m_nTotalFrames = static_cast<uint32_t>(kSeconds * kRate);
    tone->m_sound.form = c.form;
    tone->Start();
    const auto signal = [=](uint64_t n, double* l, double* r) {
        if (c.form == ToneForm::Monaural) {
            const double t = static_cast<double>(n) / kRate;
            *l = *r =
                a / 2 *
                (std::sin(2 * kPi * c.carrier * t) + std::sin(2 * kPi * (c.carrier + c.beat) * t));
        } else {
            tone->NextFrame(l, r);
            *l *= a;
            *r *= a;
        }
        bed->Add(n, l, r);
    };
    const std::vector<BeatWindow> windows = Check(signal, kSeconds);
    ASSERT_FALSE(windows.empty());
    size_t sure = 0;
    for (const BeatWindow& w : windows) {
        SCOPED_TRACE(Describe(w));
        // Lost under the bed the window may say none; it may not name another form.
        if (!w.form)
            continue;
        EXPECT_EQ(w.form, c.form);
        EXPECT_NEAR(w.carrierLeftHz, c.carrier, 0.5);
        if (!w.sure)
            continue;
        ++sure;
        EXPECT_NEAR(w.beatHz, c.beat, 0.1);
    }
    EXPECT_GE(sure, windows.size() * 2 / 3);
}

INSTANTIATE_TEST_SUITE_P(Table, PulsingTone,
                         testing::Values(PulseCase{ToneForm::Monaural, 150, 1, Bed::None, 0},
                                         PulseCase{ToneForm::Monaural, 200, 10, Bed::Pink, 15},
                                         PulseCase{ToneForm::Monaural, 110, 25, Bed::None, 0},
                                         PulseCase{ToneForm::Isochronic, 150, 2, Bed::None, 0},
                                         PulseCase{ToneForm::Isochronic, 120, 7, Bed::Pink, 15},
                                         PulseCase{ToneForm::Isochronic, 180, 15, Bed::Pink, 15}));

// ---------------------------------------------------------------------------------------------

struct NoneCase
{
    const char* name;
    fixture::Signal signal;
    double window = BeatCheckSettings::kDefaultWindow;
};

class NoBeat : public testing::TestWithParam<NoneCase>
{
};

TEST_P(NoBeat, SaysNoneInEveryWindow)
{
    BeatCheckSettings settings;
    settings.windowSeconds = GetParam().window;
    const std::vector<BeatWindow> windows = Check(GetParam().signal, 60.0, settings);
    ASSERT_FALSE(windows.empty());
    for (const BeatWindow& w : windows) {
        SCOPED_TRACE(Describe(w));
        EXPECT_FALSE(w.form.has_value());
        EXPECT_FALSE(w.sure);
        EXPECT_TRUE(std::isnan(w.beatHz));
    }
}

fixture::Signal Music()
{
    auto music = std::make_shared<fixture::MusicFixture>();
    return [=](uint64_t n, double* l, double* r) { music->Frame(n, l, r); };
}

fixture::Signal Pink()
{
    auto bed = std::make_shared<BedSignal>();
    bed->bed = Bed::Pink;
    return [=](uint64_t n, double* l, double* r) {
        *l = *r = 0.0;
        bed->Add(n, l, r);
    };
}

INSTANTIATE_TEST_SUITE_P(
    Table, NoBeat,
    testing::Values(NoneCase{"music", Music()}, NoneCase{"pink", Pink()},
                    // Long windows, where a weak tone is looked for in the whole window's
                    // spectrum.
                    NoneCase{"music_long", Music(), 30.0}, NoneCase{"pink_long", Pink(), 30.0},
                    NoneCase{"silence", [](uint64_t, double* l, double* r) { *l = *r = 0.0; }},
                    // One steady tone in both ears: a tone, but no beat.
                    NoneCase{"tone",
                             [](uint64_t n, double* l, double* r) {
                                 *l = *r = 0.1 * std::sin(2 * kPi * 150.0 * n / kRate);
                             }},
                    // Music over a steady tone in both ears.
                    NoneCase{"music_and_tone",
                             [m = Music()](uint64_t n, double* l, double* r) {
                                 m(n, l, r);
                                 const double tone = 0.01 * std::sin(2 * kPi * 203.0 * n / kRate);
                                 *l += tone;
                                 *r += tone;
                             }}),
    [](const testing::TestParamInfo<NoneCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------

// A binaural pair kept far apart in a lossless file comes out of Opus at a low bitrate with the
// other ear's tone much nearer: the check shows it.
TEST(BeatCheckFile, ShowsTheLowerSeparationOfLowBitrateOpus)
{
    fixture::TempDir dir;
    constexpr int kFileRate = 48000;
    constexpr int64_t kFrames = 20 * kFileRate;
    NoiseGenerator noise(NoiseColor::Pink);
    const auto fill = [&](int64_t first, int count, double* out) {
        for (int i = 0; i < count; ++i) {
            const double t = static_cast<double>(first + i) / kFileRate;
            double a = 0.0;
            double b = 0.0;
            noise.Next(static_cast<uint32_t>(first + i), &a, &b);
            out[2 * i] = 0.0158 * std::sin(2 * kPi * 200.0 * t) + 0.001 * a;
            out[2 * i + 1] = 0.0158 * std::sin(2 * kPi * 206.0 * t) + 0.001 * b;
        }
    };
    struct Encoded
    {
        const char* name;
        fixture::AudioFormat format;
        double separation = 0.0;
    };
    Encoded files[] = {
        {"tone.wav", {"wav", "pcm_s16le", kFileRate}},
        {"tone.opus", {"ogg", "libopus", kFileRate, 2, nullptr, nullptr, 32000}},
    };
    for (Encoded& file : files) {
        SCOPED_TRACE(file.name);
        const std::string path = dir.Path(file.name);
        ASSERT_EQ(fixture::EncodeAudio(path, file.format, kFrames, fill), "");
        SourceFailure failure;
        std::unique_ptr<FrameSource> source = OpenFrameSource(path, failure);
        ASSERT_NE(source, nullptr) << failure.detail;
        std::vector<double> separations;
        ASSERT_EQ(BeatCheck({}).Run(*source,
                                    [&](const BeatWindow& w) {
                                        SCOPED_TRACE(Describe(w));
                                        EXPECT_EQ(w.form, ToneForm::Binaural);
                                        EXPECT_NEAR(w.beatHz, 6.0, 0.05);
                                        separations.push_back(w.separationDb);
                                    }),
                  SourceError::None);
        ASSERT_FALSE(separations.empty());
        std::sort(separations.begin(), separations.end());
        file.separation = separations[separations.size() / 2];
    }
    EXPECT_GT(files[0].separation, 45.0);
    EXPECT_LT(files[1].separation, files[0].separation - 10.0);
}

} // namespace

namespace {

// ---------------------------------------------------------------------------------------------

// The program's own binaural tone restarts its right ear's phase at every 11th upward crossing,
// so each stretch of 11 cycles lasts a sample or two longer than 11 cycles and its beat lies
// under the curve's: by 0.02 Hz at 100 + 1 Hz, 0.06 Hz at 150 + 7 Hz, 0.2 Hz at 200 + 30 Hz. The
// check finds the beat the tone really has, and the generator tells what that beat is (a check
// against a mix holds the file against it). Its monaural form beats the same.
struct OwnToneCase
{
    int carrier;
    int beat;
    ToneForm form = ToneForm::Binaural;
    std::vector<CurvePoint> carrierLane = {}; // Hz; none for the carrier setting throughout
};

class OwnTone : public testing::TestWithParam<OwnToneCase>
{
};

constexpr double kOwnSeconds = 24.0;

// The windows of 24 s of the program's own tone on a flat beat, and the beat the generator says
// it makes.
std::vector<BeatWindow> CheckOwnTone(const OwnToneCase& c, double* realised)
{
    auto curve = std::make_shared<CBeatCurve>();
    curve->SetConstant(FlatBeatLevel(c.beat));
    auto tone = std::make_shared<CToneGenerator>();
    tone->m_sound.carrierHz = c.carrier;
    tone->m_sound.form = c.form;
    tone->m_pCurve = curve.get();
    auto lanes = std::make_shared<MixLanes>();
    lanes->Set(Lane::Carrier, c.carrierLane);
    tone->m_pLanes = lanes.get();
    tone->m_nTotalFrames = static_cast<uint32_t>(kOwnSeconds * kRate);
    tone->Start();
    *realised = tone->RealisedBeat(c.beat);
    const auto signal = [=, keep = lanes](uint64_t, double* l, double* r) {
        tone->NextFrame(l, r);
        *l *= 0.3;
        *r *= 0.3;
    };
    return Check(signal, kOwnSeconds);
}

TEST_P(OwnTone, MeasuresTheBeatItsWholeSampleRestartsLeave)
{
    const OwnToneCase c = GetParam();
    double realised = 0.0;
    const std::vector<BeatWindow> windows = CheckOwnTone(c, &realised);
    std::vector<double> beats;
    for (const BeatWindow& w : windows) {
        SCOPED_TRACE(Describe(w));
        ASSERT_EQ(w.form, c.form);
        EXPECT_TRUE(w.sure);
        beats.push_back(w.beatHz);
    }
    std::sort(beats.begin(), beats.end());
    const double measured = beats[beats.size() / 2];
    EXPECT_NEAR(measured, realised, 0.01);
    // The stretch is whole samples long; one more or less moves the beat by over 0.01 Hz here.
    if (c.form != ToneForm::Isochronic) {
        const double stretch = 11.0 * kRate / (c.carrier + realised);
        EXPECT_NEAR(stretch, std::round(stretch), 1e-9);
    }
    RecordProperty("stray_hz", std::to_string(measured - c.beat));
}

INSTANTIATE_TEST_SUITE_P(Table, OwnTone,
                         testing::Values(OwnToneCase{100, 1}, OwnToneCase{100, 7},
                                         OwnToneCase{100, 30}, OwnToneCase{150, 4},
                                         OwnToneCase{150, 7}, OwnToneCase{150, 15},
                                         OwnToneCase{200, 2}, OwnToneCase{200, 12},
                                         OwnToneCase{200, 30},
                                         OwnToneCase{150, 7, ToneForm::Monaural},
                                         OwnToneCase{200, 12, ToneForm::Monaural},
                                         OwnToneCase{150, 7, ToneForm::Isochronic}));

// The program's own tone held against its mix: within the default tolerance of the beat it
// makes, even where that lies 0.2 Hz under the curve, and the stray told apart. A mix of another
// beat is out of tolerance.
TEST(OwnToneAgainstItsMix, KeepsWithinTheToleranceAndTellsTheTonesStray)
{
    struct Case
    {
        OwnToneCase tone;
        int mixBeat;
        bool within;
    };
    const Case cases[] = {{{200, 30}, 30, true},
                          {{150, 7}, 7, true},
                          {{100, 15, ToneForm::Monaural}, 15, true},
                          {{150, 7}, 8, false},
                          // A carrier lane flat at another whole Hz re-tunes there; one that
                          // glides keeps the curve's beat, and the carrier is its lane's.
                          {{150, 30, ToneForm::Binaural, {{0.0, 200.0}, {1.0, 200.0}}}, 30, true},
                          {{150, 7, ToneForm::Binaural, {{0.0, 150.0}, {1.0, 160.0}}}, 7, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tone.carrier) + " + " + std::to_string(c.tone.beat) +
                     " Hz against " + std::to_string(c.mixBeat));
        double realised = 0.0;
        const std::vector<BeatWindow> windows = CheckOwnTone(c.tone, &realised);
        MixDocument mix;
        mix.settings.beatMode = BeatMode::Slider;
        mix.settings.flatBeatHz = c.mixBeat;
        mix.settings.sound.carrierHz = c.tone.carrier;
        mix.settings.sound.form = c.tone.form;
        mix.lanes[static_cast<size_t>(Lane::Carrier)] = c.tone.carrierLane;
        const BeatAgainst against =
            HoldAgainst(windows, kOwnSeconds, mix, BeatAgainst::kDefaultTolerance);
        EXPECT_EQ(against.Within(), c.within);
        EXPECT_EQ(against.compared, windows.size());
        if (c.within) {
            EXPECT_LT(against.largestHz, 0.01);
            EXPECT_NEAR(against.toneStrayHz, realised - c.tone.beat, 1e-9);
        } else {
            ASSERT_EQ(against.strays.size(), 1u);
            EXPECT_LT(against.strays[0].largestHz, -0.9);
        }
    }
}

// A curve that bends in the middle of a window: the check fits the tone's phase across the
// whole window, so the mix's own tone measures off the curve's value at the middle by a share
// of the bend (0.15 Hz here) and must be held against the curve across the window.
TEST(OwnToneAgainstItsMix, KeepsWithinTheToleranceAcrossABendOfTheCurve)
{
    constexpr double kSeconds = 48.0;
    MixDocument mix;
    mix.settings.beatMode = BeatMode::Graph;
    mix.settings.sound.carrierHz = 150;
    // 12 Hz for 24 s, then down to 7.2 Hz at 0.2 Hz per second.
    mix.curve = {{0.0, 12.0 / kBeatScaleHz}, {0.5, 12.0 / kBeatScaleHz}, {1.0, 7.2 / kBeatScaleHz}};
    auto curve = std::make_shared<CBeatCurve>();
    BuildMixCurve(mix, *curve);
    auto tone = std::make_shared<CToneGenerator>();
    tone->m_sound = mix.settings.sound;
    tone->m_pCurve = curve.get();
    auto lanes = std::make_shared<MixLanes>();
    tone->m_pLanes = lanes.get();
    tone->m_nTotalFrames = static_cast<uint32_t>(kSeconds * kRate);
    tone->Start();
    const auto signal = [=, keep = lanes](uint64_t, double* l, double* r) {
        tone->NextFrame(l, r);
        *l *= 0.3;
        *r *= 0.3;
    };
    const std::vector<BeatWindow> windows = Check(signal, kSeconds);
    const BeatAgainst against = HoldAgainst(windows, kSeconds, mix, BeatAgainst::kDefaultTolerance);
    EXPECT_GT(against.compared, windows.size() / 2);
    EXPECT_TRUE(against.Within()) << against.largestHz;
    EXPECT_LT(against.largestHz, 0.05);
}

} // namespace
