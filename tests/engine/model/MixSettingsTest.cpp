/*
 * Checks the mix-settings model: how a flat beat becomes a curve level, each setting's default and
 * range, which reason `CheckStart` gives first for refusing a run, and how `OutputFileBytes`,
 * `OutputQuality` and `QualityMismatch` size and judge an output by its name. It also checks where
 * `EntryCues` places each entry across the joints, what `MakeMixParams` copies into a run's
 * parameters, and how the title and comment tags are built. Each test builds its own settings,
 * entries and curves, so the tests share no state.
 */
#include "engine/model/MixSettings.h"
#include "engine/model/CBeatCurve.h"
#include "engine/model/CurvePresets.h"
#include "engine/model/MixParams.h"
#include "support/WavFixture.h"

#include <gtest/gtest.h>

namespace {

// Builds an entry titled "t" whose frames are its seconds at the output rate. The cast to uint32_t
// is made before the multiply, so even 86401 s (3,810,284,100 frames) stays within 32 bits.
PlaylistEntry Entry(const std::string& path, int seconds)
{
    return {path, "t", seconds, static_cast<uint32_t>(seconds) * kOutputRate};
}

TEST(MixSettings, FlatBeatLevelIsTheProductWithTheDoubleNearestAThirtieth)
{
    // Flat-beat mixes depend on this exact product, not on a division by 30.
    for (int hz = kFlatBeatSetting.low; hz <= kFlatBeatSetting.high; ++hz)
        EXPECT_EQ(FlatBeatLevel(hz), hz * 0.03333333333333333) << hz;
    // Together with the loop above, this shows the level scale is one over kBeatScaleHz, with no
    // rounding of its own.
    EXPECT_EQ(kHzToLevel, 1.0 / kBeatScaleHz);
}

TEST(MixSettings, DefaultsLieInTheirRanges)
{
    const MixSettings settings;
    const std::pair<int, IntSetting> values[] = {
        {settings.fadeSeconds, kFadeSetting},          {settings.sound.carrierHz, kCarrierSetting},
        {settings.sound.minVolume, kMinVolumeSetting}, {settings.sound.dynamics, kDynamicsSetting},
        {settings.flatBeatHz, kFlatBeatSetting},
    };
    // Each pair checks that the default equals the setting's declared default and lies in its
    // range. It then checks that the range ends exactly at low and high, one step outside each
    // end.
    for (const auto& [value, setting] : values) {
        EXPECT_EQ(value, setting.defaultValue);
        EXPECT_TRUE(setting.Holds(value));
        EXPECT_FALSE(setting.Holds(setting.low - 1));
        EXPECT_FALSE(setting.Holds(setting.high + 1));
    }
}

// Only the first refusal that applies is reported. A missing output outranks everything, and
// writing over an input outranks a mix that is too long.
TEST(MixSettings, StartIsRefusedForTheFirstReasonThatHolds)
{
    fixture::TempDir dir;
    const std::string input = dir.Write("in.wav", fixture::BuildPatternWav(10));
    const std::string output = dir.Path("out.wav");
    // One second past the longest mix that is allowed.
    const int tooLong = kMaxMixSeconds + 1;
    struct Case
    {
        std::string output;
        std::vector<PlaylistEntry> entries;
        std::optional<StringId> refusal;
    };
    // Music is counted in frames, not seconds: two zero-second entries are refused, but one frame
    // is enough. With the default 10 s fade, 43205 + 43205 − 10 = 86400, which is exactly
    // kMaxMixSeconds, so the limit is inclusive.
    const Case cases[] = {
        {"", {}, IDS_SELECT_OUTPUT},
        {"", {Entry(input, tooLong)}, IDS_SELECT_OUTPUT},
        {output, {}, IDS_NO_MUSIC},
        {output, {Entry(input, 0), Entry(input, 0)}, IDS_NO_MUSIC},
        {output, {Entry(input, 0), {input, "t", 0, 1}}, std::nullopt}, // one frame is music
        {input, {Entry(input, 0)}, IDS_OUTPUT_IS_INPUT},
        {output, {Entry(input, 1)}, std::nullopt},
        {input, {Entry(input, 1)}, IDS_OUTPUT_IS_INPUT},
        {dir.Path("./in.wav"), {Entry(input, tooLong)}, IDS_OUTPUT_IS_INPUT},
        {output, {Entry(input, tooLong)}, IDS_MIX_TOO_LONG},
        {output, {Entry(input, kMaxMixSeconds)}, std::nullopt}, // written as RF64
        // The name chooses the format: a file named for none is refused; streams are WAV.
        {dir.Path("out.aiff"), {Entry(input, 1)}, IDS_OUTPUT_FORMAT_UNKNOWN},
        {dir.Path("out"), {Entry(input, 1)}, IDS_OUTPUT_FORMAT_UNKNOWN},
        {dir.Path("out.opus"), {Entry(input, 1)}, std::nullopt},
        {"/dev/null", {Entry(input, 1)}, std::nullopt},
        {"-", {Entry(input, 1)}, std::nullopt},
        // The joint's cross-fade counts: 43205 + 43205 - 10 fits, one second more does not.
        {output, {Entry(input, 43205), Entry(input, 43205)}, std::nullopt},
        {output, {Entry(input, 43205), Entry(input, 43206)}, IDS_MIX_TOO_LONG},
    };
    for (const Case& c : cases) {
        // Every case uses default MixSettings, so the default fade decides the joint cases.
        EXPECT_EQ(CheckStart(c.output, c.entries, MixSettings()), c.refusal)
            << c.output << " with " << c.entries.size() << " entries";
    }
}

TEST(MixSettings, RequiredSpaceCountsTheHeaderOfTheFileTheMixIsWrittenAs)
{
    // 24347 s is the longest mix the WAV size fields hold; longer ones take RF64's header.
    const uint64_t s = kOutputRate;
    const auto wav = [](uint64_t frames) { return OutputFileBytes(frames, "out.wav", {}); };
    EXPECT_EQ(wav(0), 44u);
    // 24347 s is 1,073,702,700 frames at 4 bytes a frame, or 176400 bytes a second, with the
    // 44-byte WAV header.
    EXPECT_EQ(wav(24347 * s), 44u + 24347ull * 176400);
    // The last frame the WAV size fields hold, and one more.
    EXPECT_EQ(wav(1073741814), 44u + 4ull * 1073741814);
    EXPECT_EQ(wav(1073741815), 80u + 4ull * 1073741815);
    EXPECT_EQ(wav(24348 * s), 80u + 24348ull * 176400);
    EXPECT_EQ(wav(kMaxMixSeconds * s), 80u + 86400ull * 176400);
    // No output chosen yet, or a stream: the WAV's size.
    EXPECT_EQ(OutputFileBytes(60 * s, "", 5.0), wav(60 * s));
    EXPECT_EQ(OutputFileBytes(60 * s, "-", {}), wav(60 * s));
}

// A lossy output takes its bitrate times the length, at the quality set where it suits the
// format and at the format's default where none is set.
TEST(MixSettings, RequiredSpaceOfAnEncodedOutputFollowsItsQuality)
{
    const uint64_t minute = 60ull * kOutputRate;
    // The default Opus rate of 160 kbit/s gives 20000 bytes a second, or 1,200,000 bytes for the
    // minute.
    EXPECT_EQ(OutputFileBytes(minute, "out.opus", {}), 160000u / 8 * 60);
    EXPECT_EQ(OutputFileBytes(minute, "out.opus", 96.0), 96000u / 8 * 60);
    // An M4A's index and the AAC encoder's overshoot: the estimate errs on the safe side.
    EXPECT_EQ(OutputFileBytes(minute, "out.m4a", {}), 256000u / 8 * 60 * 108 / 100);
    // The extension is matched without regard to case, and MP3 at quality 0.0 is sized at 245
    // kbit/s.
    EXPECT_EQ(OutputFileBytes(minute, "OUT.MP3", 0.0), 245000u / 8 * 60);
    // FLAC is sized as WAV, and any quality is ignored.
    EXPECT_EQ(OutputFileBytes(minute, "out.flac", 96.0), OutputFileBytes(minute, "out.wav", {}));

    EXPECT_EQ(OutputQuality("out.opus", 96.0), 96.0);
    // A quality outside Opus's range falls back to its default of 160.
    EXPECT_EQ(OutputQuality("out.opus", 2.0), 160.0);
    EXPECT_EQ(OutputQuality("out.mp3", {}), 2.0);
    EXPECT_EQ(OutputQuality("out.wav", 2.0), std::nullopt);
    EXPECT_EQ(QualityMismatch("out.opus", 2.0), "Opus takes 64 to 510 kbit/s");
    EXPECT_EQ(QualityMismatch("out.opus", 64.0), "");
    EXPECT_EQ(QualityMismatch("out.opus", {}), "");
    // A format without a quality setting never reports a mismatch.
    EXPECT_EQ(QualityMismatch("out.flac", 1000.0), "");
}

// Where each entry starts to be heard, as the run plays the joints.
TEST(MixSettings, EntryCuesStartWhereEachEntryIsFirstHeard)
{
    constexpr uint32_t s = kOutputRate;
    auto entry = [](const char* title, uint32_t frames) {
        return PlaylistEntry{"", title, static_cast<int>(frames / kOutputRate), frames};
    };
    struct Case
    {
        const char* what;
        std::vector<PlaylistEntry> entries;
        int fade;
        std::vector<uint64_t> starts;
    };
    // A joint cross-fades by the fade only when both sides have at least the fade left; otherwise
    // the next entry starts at the last frame. For example, (30 s + 100) − 10 s puts b at 20 s +
    // 100, and c follows 40 s − 10 s later. With three 3 s entries and a 2 s fade, b starts at 1
    // s, but its 1 s left after that fade is too short, so c starts at b's end, 4 s.
    const Case cases[] = {
        {"none", {}, 10, {}},
        {"one", {entry("a", 5 * s)}, 10, {0}},
        {"cross-fade the fade before the entry's end",
         {entry("a", 30 * s + 100), entry("b", 40 * s), entry("c", 20 * s)},
         10,
         {0, 20 * s + 100, 50 * s + 100}},
        {"entry shorter than the fade", {entry("a", s), entry("b", 3 * s)}, 2, {0, s}},
        {"next shorter than the fade", {entry("a", 3 * s), entry("b", s)}, 2, {0, 3 * s}},
        {"own part left shorter than the fade",
         {entry("a", 3 * s), entry("b", 3 * s), entry("c", 3 * s)},
         2,
         {0, s, 4 * s}},
        {"no fade: the next entry follows the last frame",
         {entry("a", s + 7), entry("b", s)},
         0,
         {0, s + 7}},
        {"no fade, whole seconds", {entry("a", 2 * s), entry("b", s)}, 0, {0, 2 * s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<CuePoint> cues = EntryCues(c.entries, c.fade);
        ASSERT_EQ(cues.size(), c.starts.size());
        for (size_t i = 0; i < cues.size(); ++i) {
            EXPECT_EQ(cues[i].frame, c.starts[i]) << i;
            // Each cue is labelled with its entry's title.
            EXPECT_EQ(cues[i].label, c.entries[i].title);
        }
    }
}

TEST(MixSettings, ParamsHoldASnapshotOfTheEntriesAndTheRunsTotal)
{
    std::vector<PlaylistEntry> entries = {Entry("a.wav", 30), Entry("b.wav", 40)};
    MixSettings settings;
    settings.fadeSeconds = 5;
    settings.sound.carrierHz = 150;
    settings.sound.minVolume = 25;
    settings.sound.dynamics = 80;
    settings.sound.mediumTone = true;
    CBeatCurve curve;
    const MixParams params = MakeMixParams("out.wav", entries, settings, curve);
    // Clearing the source list proves the params hold their own copy of the entries.
    entries.clear();

    ASSERT_EQ(params.entries.size(), 2u);
    EXPECT_EQ(params.entries[1].path, "b.wav");
    EXPECT_EQ(params.outputPath, "out.wav");
    // 30 s + 40 s − the 5 s fade gives 65 s.
    EXPECT_EQ(params.totalFrames, 65u * kOutputRate);
    EXPECT_EQ(params.fadeSeconds, 5);
    EXPECT_EQ(params.sound.carrierHz, 150);
    EXPECT_EQ(params.sound.minVolume, 25);
    EXPECT_EQ(params.sound.dynamics, 80);
    EXPECT_TRUE(params.sound.mediumTone);
    EXPECT_FALSE(params.sound.highTone);
    // The curve is held by address, so it must outlive the params.
    EXPECT_EQ(params.curve, &curve);
    EXPECT_FALSE(params.markEntries);
    EXPECT_EQ(params.quality, std::nullopt);
    // The title falls back to the output file's name without its extension.
    EXPECT_EQ(params.tags.title, "out");
    // Every format with chapters marks the entries; a lossy one carries its quality.
    EXPECT_TRUE(MakeMixParams("out.FLAC", entries, settings, curve).markEntries);
    settings.quality = 0.0;
    const MixParams mp3 = MakeMixParams("/music/evening.mp3", entries, settings, curve);
    EXPECT_TRUE(mp3.markEntries);
    EXPECT_EQ(mp3.quality, 0.0);
    EXPECT_EQ(mp3.tags.title, "evening");
    // A mix-file path, when given, names the title ahead of the output.
    EXPECT_EQ(MakeMixParams("x.opus", entries, settings, curve, "/m/Night.velmira").tags.title,
              "Night");
    // settings.quality is still 0.0, which Opus does not accept, so its default of 160 is carried.
    EXPECT_EQ(MakeMixParams("x.opus", entries, settings, curve).quality, 160.0);
    // A stream is written as WAV, so it carries no quality.
    EXPECT_EQ(MakeMixParams("-", entries, settings, curve).quality, std::nullopt);
}

// The title: the one given, else the mix file's name, else the output's; the comment names
// the program, the tone, the carrier and the curve as the mix plays it.
TEST(MixSettings, TagsNameTheMixAndHowItWasMade)
{
    MixSettings settings;
    // Only the final extension is stripped, so the inner dot stays.
    EXPECT_EQ(MixTitle(settings, "", "/music/Sunday.Evening.m4a"), "Sunday.Evening");
    EXPECT_EQ(MixTitle(settings, "/mixes/calm.velmira", "/music/out.mp3"), "calm");
    settings.title = "Evening \u2014 side A";
    EXPECT_EQ(MixTitle(settings, "/mixes/calm.velmira", "/music/out.mp3"), settings.title);

    CBeatCurve curve;
    BuildPresetCurve(*FindCurvePreset("sleep"), curve);
    settings.sound.carrierHz = 150;
    // A preset curve is named by its preset, with its beat range in Hz.
    EXPECT_EQ(MixComment(settings, curve),
              "Velmira Mixer: binaural tone, carrier 150 Hz, Sleep beat curve (2 to 10 Hz)");
    curve.SetConstant(FlatBeatLevel(7));
    settings.sound.form = ToneForm::Isochronic;
    settings.sound.noise = NoiseColor::Pink;
    // An isochronic tone names its flat rate a pulse, and noise that is set is added at the end.
    EXPECT_EQ(MixComment(settings, curve),
              "Velmira Mixer: isochronic tone, carrier 150 Hz, flat 7 Hz pulse, pink noise");
    // Points are given as levels, that is Hz divided by kBeatScaleHz. A drawn curve reports its
    // range back in Hz, and noise that is off is left out.
    BuildCurveFromPoints({{0, 4.5 / kBeatScaleHz}, {1, 12 / kBeatScaleHz}}, curve);
    settings.sound.form = ToneForm::Monaural;
    settings.sound.noise = NoiseColor::Off;
    EXPECT_EQ(MixComment(settings, curve),
              "Velmira Mixer: monaural tone, carrier 150 Hz, drawn beat curve (4.5 to 12 Hz)");
}

} // namespace
