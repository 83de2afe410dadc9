#include "engine/measure/TruePeakLimiter.h"
#include "engine/model/CBeatCurve.h"
#include "engine/model/CurvePresets.h"
#include "engine/model/MixParams.h"
#include "engine/model/MixSettings.h"
#include "engine/run/CRenderRun.h"
#include "engine/text/StringTable.h"
#include "support/FfmpegDecode.h"
#include "support/FfmpegLoudness.h"
#include "support/MixModel.h"
#include "support/RecordingHost.h"
#include "support/WavFixture.h"

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kRate = 44100;
constexpr uint32_t kEntryFrames = 2 * kRate;
// The music's level in a hot mix: its bursts stand a few dB over what one gain allows.
constexpr double kHotLevel = 8.0;

// Music of an entry: quiet tones (peaks about -30 dBFS), `level` times as loud; `bursts`
// adds, every half second, 5 ms of a tone near full scale, so that the mix's peaks stand
// above its loudness.
model::Frames Music(int seed, bool bursts, double level = 1.0)
{
    const double pi = std::numbers::pi;
    model::Frames frames(kEntryFrames);
    for (uint32_t n = 0; n < kEntryFrames; ++n) {
        const double t = static_cast<double>(n) / kRate;
        double left = level * (0.02 * std::sin(2 * pi * (440 + 10 * seed) * t) +
                               0.01 * std::sin(2 * pi * 1250 * t));
        double right = level * (0.02 * std::sin(2 * pi * (550 + 10 * seed) * t) +
                                0.01 * std::sin(2 * pi * 930 * t));
        if (bursts && n % (kRate / 2) < kRate / 200) {
            left += 0.9 * std::sin(2 * pi * 2000 * t);
            right -= 0.9 * std::sin(2 * pi * 2000 * t);
        }
        frames[n] = {static_cast<int16_t>(std::lrint(left * 32767)),
                     static_cast<int16_t>(std::lrint(right * 32767))};
    }
    return frames;
}

// Three entries of quiet music under the default tone, brought to a loudness target.
class TargetedMix : public ::testing::Test
{
protected:
    void AddEntries(bool bursts, double level = 1.0)
    {
        for (int k = 0; k < 3; ++k) {
            PlaylistEntry entry;
            const std::string path = dir.Write("entry" + std::to_string(k) + ".wav",
                                               model::WavOf(Music(k, bursts, level)));
            ASSERT_EQ(ReadEntry(path, entry).error, SourceError::None);
            entries.push_back(entry);
        }
    }

    TargetedMix()
    {
        BuildDefaultCurve(curve);
        settings.fadeSeconds = 1;
        settings.loudnessLufs = -16.0;
    }

    MixParams Params(const std::string& name, int jobs) const
    {
        MixParams params = MakeMixParams(dir.Path(name), entries, settings, curve);
        params.jobs = jobs;
        return params;
    }

    // The run into `name`; its path.
    std::string Render(const std::string& name, fixture::RecordingHost& host, int jobs = 1,
                       uint32_t from = 0, uint32_t to = 0)
    {
        MixParams params = Params(name, jobs);
        params.fromFrame = from;
        params.toFrame = to;
        CRenderRun run(host);
        run.SetParams(params);
        run.RunMix();
        kept = run.KeptOutput();
        cancelled = run.WasCancelled();
        return params.outputPath;
    }

    fixture::TempDir dir;
    std::vector<PlaylistEntry> entries;
    MixSettings settings;
    CBeatCurve curve;
    bool kept = false;
    bool cancelled = false;
};

fixture::FfmpegLoudness MeasureFile(const std::string& path)
{
    const fixture::DecodedAudio decoded = fixture::DecodeAudioFile(path);
    return fixture::MeasureWithFfmpeg(decoded.left, decoded.right, decoded.rate);
}

// A quiet mix brought to -16 LUFS reads -16 +- 0.5 on FFmpeg's own meter, with its true peak
// at or under the -1 dBTP ceiling, as 16-bit WAV and FLAC and as the encoders' floating
// point; the report tells the target and the gain.
TEST_F(TargetedMix, QuietMixIsBroughtToTheTargetAsAnIndependentMeterReadsIt)
{
    AddEntries(false);
    fixture::RecordingHost asMixed;
    settings.loudnessLufs.reset();
    const fixture::FfmpegLoudness before = MeasureFile(Render("as-mixed.wav", asMixed));
    ASSERT_LT(before.integratedLufs, -26.0) << "the music is quiet";
    EXPECT_FALSE(asMixed.report.targetLufs.has_value());

    settings.loudnessLufs = -16.0;
    for (const char* name : {"mix.wav", "mix.flac", "mix.mp3", "mix.opus"}) {
        SCOPED_TRACE(name);
        fixture::RecordingHost host;
        const fixture::FfmpegLoudness after = MeasureFile(Render(name, host, 3));
        ASSERT_EQ(host.completions, 1) << (host.messages.empty() ? "" : host.messages.front());
        EXPECT_NEAR(after.integratedLufs, -16.0, 0.5);
        EXPECT_LE(after.truePeakDbtp, -1.0);
        EXPECT_EQ(host.report.targetLufs, -16.0);
        EXPECT_EQ(host.report.ceilingDbtp, -1.0);
        EXPECT_NEAR(host.report.gainDb, -16.0 - before.integratedLufs, 0.5);
        EXPECT_FALSE(host.report.ceilingHeld);
        EXPECT_EQ(host.report.limiterSeconds, 0.0);
        // The report measures what was written.
        EXPECT_NEAR(host.report.integratedLufs, -16.0, 0.1);
    }
}

// Music whose bursts the target's gain pushes a few dB over the ceiling: the limiter holds
// them, so the mix reaches the target and its true peak stays at or under the ceiling, as
// FFmpeg's meter reads the file; the report tells the limiter's work.
TEST_F(TargetedMix, HotMixReachesTheTargetWithTheLimiter)
{
    AddEntries(true, kHotLevel);
    fixture::RecordingHost asMixed;
    settings.loudnessLufs.reset();
    const fixture::FfmpegLoudness before = MeasureFile(Render("as-mixed.wav", asMixed));
    // Today's one gain would stop this much short of the target.
    ASSERT_GT(before.truePeakDbtp - before.integratedLufs, -1.0 + 16.0 + 2.0);

    settings.loudnessLufs = -16.0;
    for (const double ceiling : {-1.0, -1.5}) {
        SCOPED_TRACE(ceiling);
        settings.truePeakDbtp = ceiling;
        fixture::RecordingHost host;
        const fixture::FfmpegLoudness after = MeasureFile(Render("hot.wav", host, 2));
        EXPECT_NEAR(after.integratedLufs, -16.0, 0.5);
        // FFmpeg's meter oversamples otherwise than libebur128 does: a hundredth of a dB.
        EXPECT_LE(after.truePeakDbtp, ceiling + 0.01);
        EXPECT_GT(after.truePeakDbtp, ceiling - 0.5);
        EXPECT_TRUE(host.report.targetApplied);
        EXPECT_FALSE(host.report.ceilingHeld);
        EXPECT_LT(host.report.targetShortfallDb, 0.05);
        EXPECT_GT(host.report.limiterSeconds, 0.5);
        EXPECT_LT(host.report.limiterSeconds, 5.0);
        EXPECT_GT(host.report.limiterDeepestDb, 1.0);
        EXPECT_LE(host.report.limiterDeepestDb, TruePeakLimiter::kMostReductionDb);
        // The gain gives back what the limiter takes.
        EXPECT_GT(host.report.gainDb, -16.0 - before.integratedLufs);
        EXPECT_NEAR(host.report.integratedLufs, after.integratedLufs, 0.2);
    }
}

// A mix whose peaks stand too high above its loudness for the limiter's reach: the gain
// stops where the limiter's deepest reduction meets the ceiling, and the report says by how
// much the mix falls short of the target.
TEST_F(TargetedMix, PeakyMixIsHeldBackByTheCeiling)
{
    AddEntries(true);
    for (const double ceiling : {-1.0, -3.0}) {
        SCOPED_TRACE(ceiling);
        settings.truePeakDbtp = ceiling;
        fixture::RecordingHost host;
        const fixture::FfmpegLoudness after = MeasureFile(Render("held.wav", host, 2));
        ASSERT_EQ(host.completions, 1);
        EXPECT_TRUE(host.report.ceilingHeld);
        EXPECT_EQ(host.report.ceilingDbtp, ceiling);
        EXPECT_LT(after.integratedLufs, -16.5);
        EXPECT_NEAR(host.report.targetShortfallDb, -16.0 - after.integratedLufs, 0.5);
        EXPECT_NEAR(host.report.limiterDeepestDb, TruePeakLimiter::kMostReductionDb, 0.01);
        EXPECT_LE(after.truePeakDbtp, ceiling + 0.01);
        EXPECT_GT(after.truePeakDbtp, ceiling - 0.5);
        EXPECT_NEAR(host.report.integratedLufs, after.integratedLufs, 0.2);
    }
}

// The gain, the limiter's curve and the dither are bound to each frame's place: every
// number of jobs writes the same bytes, and an excerpt holds the whole mix's samples at its
// moments.
TEST_F(TargetedMix, JobsAndExcerptsWriteTheSameSamples)
{
    AddEntries(true, kHotLevel);
    fixture::RecordingHost one;
    const fixture::Bytes whole = fixture::ReadBytes(Render("one.wav", one, 1));
    ASSERT_GT(whole.size(), 44u + 4u * kRate);
    ASSERT_GT(one.report.limiterSeconds, 0.0);
    for (const int jobs : {2, 3, 8}) {
        fixture::RecordingHost host;
        EXPECT_TRUE(fixture::ReadBytes(Render("jobs.wav", host, jobs)) == whole) << jobs;
    }
    const uint32_t from = kRate + 12345;
    const uint32_t to = 3 * kRate + 77; // of four seconds
    for (const int jobs : {1, 3}) {
        fixture::RecordingHost host;
        const fixture::Bytes part = fixture::ReadBytes(Render("part.wav", host, jobs, from, to));
        ASSERT_EQ(part.size(), 44u + 4u * (to - from));
        EXPECT_TRUE(std::equal(part.begin() + 44, part.end(), whole.begin() + 44 + 4 * from));
        EXPECT_EQ(host.report.gainDb, one.report.gainDb);
    }
}

// A mix too short for integrated loudness (under 400 ms) cannot be brought to a target: it
// is written as mixed, byte for byte, and the report and the headline say so.
TEST_F(TargetedMix, TargetThatCannotApplyWritesTheMixAsMixed)
{
    model::Frames shortMusic = Music(0, false, kHotLevel);
    shortMusic.resize(kRate / 4);
    PlaylistEntry entry;
    ASSERT_EQ(ReadEntry(dir.Write("short.wav", model::WavOf(shortMusic)), entry).error,
              SourceError::None);
    entries.push_back(entry);
    settings.fadeSeconds = 0;
    settings.loudnessLufs.reset();
    fixture::RecordingHost asMixed;
    const fixture::Bytes plain = fixture::ReadBytes(Render("plain.wav", asMixed));
    EXPECT_EQ(MixCompletionId(asMixed.report), IDS_MIX_COMPLETED);

    settings.loudnessLufs = -16.0;
    fixture::RecordingHost host;
    EXPECT_TRUE(fixture::ReadBytes(Render("short.wav", host)) == plain);
    ASSERT_EQ(host.completions, 1);
    EXPECT_EQ(host.report.targetLufs, -16.0);
    EXPECT_FALSE(host.report.targetApplied);
    EXPECT_EQ(host.report.gainDb, 0.0);
    EXPECT_EQ(MixCompletionId(host.report), IDS_MIX_WRITTEN_AS_MIXED);
    EXPECT_NE(MixReportText(host.report).find("not applied"), std::string::npos);
}

// The measuring is a stage of its own in the progress; a stop while it goes on writes
// nothing at all and leaves an existing output as it was; a stop while writing keeps a
// valid, shorter file.
TEST_F(TargetedMix, ProgressShowsTheMeasuringAndAStopThenWritesNothing)
{
    AddEntries(false);
    fixture::RecordingHost host;
    host.clockStep = 1;
    Render("mix.wav", host);
    ASSERT_GE(host.updates.size(), 2u);
    EXPECT_EQ(host.updates.front().figures.completedText, "Measuring 0%");
    bool writing = false;
    for (const fixture::ProgressUpdate& update : host.updates) {
        const bool completed = update.figures.completedText.rfind("Completed", 0) == 0;
        EXPECT_TRUE(completed || !writing) << "the measuring comes first";
        writing = writing || completed;
    }
    EXPECT_TRUE(writing);

    const fixture::Bytes before(100, 9);
    const std::string path = dir.Write("kept.wav", before);
    fixture::RecordingHost stopped;
    stopped.cancelAtPump = kEntryFrames; // one pump a frame: in the measuring pass
    Render("kept.wav", stopped);
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(kept);
    EXPECT_EQ(stopped.completions, 0);
    EXPECT_TRUE(stopped.messages.empty());
    EXPECT_TRUE(fixture::ReadBytes(path) == before);
    for (const auto& file : std::filesystem::directory_iterator(dir.Root()))
        EXPECT_NE(file.path().filename().string()[0], '.') << file.path();

    const uint64_t total = TotalMixFrames(entries, settings.fadeSeconds);
    fixture::RecordingHost late;
    late.cancelAtPump = total + kEntryFrames; // in the writing pass
    Render("kept.wav", late);
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(kept);
    EXPECT_EQ(fixture::ReadBytes(path).size(), 44u + 4u * kEntryFrames);
}

// An entry that cannot be read stops the measuring with its message; nothing is written.
TEST_F(TargetedMix, FailureWhileMeasuringWritesNothing)
{
    AddEntries(false);
    std::filesystem::remove(entries[1].path);
    fixture::RecordingHost host;
    const std::string path = Render("mix.wav", host, 3);
    ASSERT_EQ(host.messageIds.size(), 1u);
    EXPECT_EQ(host.messageIds.front(), IDS_CANNOT_OPEN_INPUT);
    EXPECT_EQ(host.completions, 0);
    EXPECT_FALSE(kept);
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
