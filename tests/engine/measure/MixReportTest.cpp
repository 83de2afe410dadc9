/*
 * Feeds generated signals through MixMeter and checks the MixReport it returns, then checks how
 * that report is rendered as text, as JSON and as a written file. Measure gives both channels the
 * same sample for each frame, so channel counts double and loudness matches the stereo calibration
 * of a 1 kHz sine. The meter is used in the order Start, Add for each frame, then Finish;
 * StartsAfresh checks that a second Start discards an earlier run, finished or not. SampleReport
 * fills every basic figure plus two entries, and the text and JSON tests add the loudness-target
 * fields to it step by step.
 */
#include "engine/measure/MixReport.h"
#include "engine/measure/MixMeter.h"
#include "engine/text/StringTable.h"
#include "support/WavFixture.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr uint32_t kRate = 44100;

// Both channels of sample(n) for `frames` frames through a fresh meter.
MixReport Measure(uint32_t frames, const std::function<int16_t(uint32_t)>& sample)
{
    MixMeter meter;
    meter.Start();
    for (uint32_t n = 0; n < frames; ++n)
        meter.Add(Frame{sample(n), sample(n)});
    return meter.Finish();
}

// A 1 kHz sine of the given peak, rounded to the nearest sample.
std::function<int16_t(uint32_t)> Sine(double peak)
{
    return [peak](uint32_t n) {
        // Rounding each sample to the nearest integer makes a peak of 3276.7 reach 3277 at the
        // crests, which is the peak the -20 dBFS case expects; at 1 kHz and 44100 Hz a cycle is
        // 44.1 frames, so the crests fall on different frames from cycle to cycle.
        return static_cast<int16_t>(std::lround(peak * std::sin(kTwoPi * 1000.0 * n / kRate)));
    };
}

// Ten seconds, not a whole number of the meter's blocks.
constexpr uint32_t kTenSeconds = 10 * kRate;

TEST(MixMeter, KnownSignals)
{
    struct Case
    {
        const char* name;
        uint32_t frames;
        std::function<int16_t(uint32_t)> sample;
        int peak;
        double peakDbfs;
        double lufs; // EBU R128 calibration: a 1 kHz sine in both channels reads its level
        double rangeLu;
    };
    // The third case's level follows from mean power: -20 and -30 dBFS are powers of 0.01 and
    // 0.001 of full scale, their mean 0.0055 gives 10 log10(0.0055) ≈ -22.6, and 1036.2 is 32767
    // scaled by 10^(-30/20) ≈ 0.0316.
    const Case cases[] = {
        {"full-scale 1 kHz sine", kTenSeconds, Sine(32767.0), 32767, 0.0, 0.0, 0.0},
        {"1 kHz sine at -20 dBFS", kTenSeconds, Sine(3276.7), 3277, -20.0, -20.0, 0.0},
        // Equal times at two levels: the mean power of both, and a range of their difference.
        {"1 kHz sine at -20 dBFS for 30 s, then at -30 dBFS", 6 * kTenSeconds,
         [](uint32_t n) { return Sine(n < 3 * kTenSeconds ? 3276.7 : 1036.2)(n); }, 3277, -20.0,
         -22.6, 10.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MixReport report = Measure(c.frames, c.sample);
        // frames counts frames, not samples, so a stereo run of kTenSeconds frames reads
        // kTenSeconds.
        EXPECT_EQ(report.frames, c.frames);
        EXPECT_EQ(report.peakSample, c.peak);
        EXPECT_NEAR(report.PeakDbfs(), c.peakDbfs, 0.01);
        // The gating's histogram works in steps of 0.1 LU.
        EXPECT_NEAR(report.integratedLufs, c.lufs, 0.1);
        // The range is allowed twice the tolerance of the integrated loudness.
        EXPECT_NEAR(report.loudnessRangeLu, c.rangeLu, 0.2);
    }
}

TEST(MixMeter, CountsTheSamplesAtFullScale)
{
    // 32767 and -32767 and below reach full scale; 32766 and -32766 do not.
    const MixReport edges = Measure(5, [](uint32_t n) {
        // n runs only from 0 to 4, inside this five-element array.
        const int16_t samples[] = {32766, 32767, -32766, -32767, -32768};
        return samples[n];
    });
    EXPECT_EQ(edges.fullScaleSamples, 2u * 3u); // both channels
    // -32768 has the greater magnitude, so the peak reads 32768, one beyond the largest positive
    // sample.
    EXPECT_EQ(edges.peakSample, 32768);

    // A full-scale sine reaches 32767 only near its crests; -20 dBFS never.
    uint64_t crests = 0;
    // Counts crests from the same generator the meter hears, so the expected count rests only on
    // the rounding in Sine; each crest frame adds 2 for its two channels.
    for (uint32_t n = 0; n < kTenSeconds; ++n)
        crests += std::abs(Sine(32767.0)(n)) == 32767 ? 2 : 0;
    EXPECT_GT(crests, 0u);
    EXPECT_EQ(Measure(kTenSeconds, Sine(32767.0)).fullScaleSamples, crests);
    EXPECT_EQ(Measure(kTenSeconds, Sine(3276.7)).fullScaleSamples, 0u);
}

TEST(MixMeter, SilenceAndNothingHaveNoLevel)
{
    // Zero frames and one second of zeros must give the same report: no peak, -inf dBFS and LUFS,
    // and a range of zero.
    for (const uint32_t frames : {0u, kRate}) {
        const MixReport report = Measure(frames, [](uint32_t) { return int16_t{0}; });
        EXPECT_EQ(report.frames, frames);
        EXPECT_EQ(report.peakSample, 0);
        EXPECT_TRUE(std::isinf(report.PeakDbfs()) && report.PeakDbfs() < 0);
        EXPECT_TRUE(std::isinf(report.integratedLufs) && report.integratedLufs < 0);
        EXPECT_EQ(report.loudnessRangeLu, 0.0);
        EXPECT_EQ(report.fullScaleSamples, 0u);
    }
}

// After a finished measurement, and after one left unfinished (a failed run) that had filled
// more blocks than its loudness thread holds at once.
TEST(MixMeter, StartsAfresh)
{
    // One frame followed by Finish covers a finished run; ten seconds without Finish covers an
    // unfinished one whose blocks are still in the meter when Start is called again.
    for (const uint32_t frames : {1u, kTenSeconds}) {
        SCOPED_TRACE(frames);
        MixMeter meter;
        meter.Start();
        for (uint32_t n = 0; n < frames; ++n)
            meter.Add(Frame{-32768, 0});
        if (frames == 1)
            meter.Finish();
        meter.Start();
        meter.Add(Frame{100, -200});
        const MixReport report = meter.Finish();
        EXPECT_EQ(report.frames, 1u);
        EXPECT_EQ(report.peakSample, 200);
        EXPECT_EQ(report.fullScaleSamples, 0u);
        // One frame is far too short for a gated loudness, so a clean restart reads -inf; leftover
        // full-scale frames from the first run would show here or in the peak and full-scale
        // count.
        EXPECT_EQ(report.integratedLufs, -HUGE_VAL);
    }
}

MixReport SampleReport()
{
    MixReport report;
    // 3725 s is 1 h 2 min 5 s, so the length reads 01:02:05 and 164272517 frames; the extra 17
    // frames do not move the clock.
    report.frames = 3725 * kRate + 17;
    report.peakSample = 32767;
    report.fullScaleSamples = 12;
    report.integratedLufs = -14.26;
    report.loudnessRangeLu = 6.04;
    // The second entry starts 130 s and 5 frames in, which shows as 00:02:10.
    report.entries = {{0, "First"}, {130 * kRate + 5, "Caf\xc3\xa9 \xff"}};
    return report;
}

TEST(MixReport, TextShowsEveryFigureOnALine)
{
    // Figures are rounded to one decimal: -14.26 reads -14.3 and 6.04 reads 6.0; a peak of 32767
    // reads 0.0 dBFS.
    EXPECT_EQ(MixReportText(SampleReport()), "Length: 01:02:05 (164272517 frames)\n"
                                             "Peak sample: 32767 (0.0 dBFS)\n"
                                             "Integrated loudness: -14.3 LUFS\n"
                                             "Loudness range: 6.0 LU\n"
                                             "Samples at full scale: 12");
    MixReport silent;
    silent.integratedLufs = -HUGE_VAL;
    EXPECT_EQ(MixReportText(silent), "Length: 00:00:00 (0 frames)\n"
                                     "Peak sample: 0 (-inf dBFS)\n"
                                     "Integrated loudness: -inf LUFS\n"
                                     "Loudness range: 0.0 LU\n"
                                     "Samples at full scale: 0");

    // A loudness target adds its line, one more when the limiter worked and one when the
    // ceiling held the gain back; a target the mix could not be brought to says so alone.
    MixReport targeted = SampleReport();
    targeted.targetLufs = -16.0;
    targeted.ceilingDbtp = -1.0;
    targeted.targetApplied = true;
    // 7.349 rounds to +7.3; the gain is written with its sign.
    targeted.gainDb = 7.349;
    const std::string text = MixReportText(targeted);
    EXPECT_EQ(text.substr(text.find("\nLoudness target")),
              "\nLoudness target: -16.0 LUFS (gain +7.3 dB)");
    // -0.04 rounds to zero and is written +0.0, not -0.0.
    targeted.gainDb = -0.04;
    targeted.limiterSeconds = 12.34;
    // The deepest limiter reduction is stored positive and written negative, 6.0 as -6.0; 12.34 s
    // reads 12.3 s and the shortfall of 2.06 reads 2.1 LU.
    targeted.limiterDeepestDb = 6.0;
    targeted.ceilingHeld = true;
    targeted.targetShortfallDb = 2.06;
    const std::string held = MixReportText(targeted);
    EXPECT_EQ(held.substr(held.find("\nLoudness target")),
              "\nLoudness target: -16.0 LUFS (gain +0.0 dB)\n"
              "Limiter: 12.3 s, at most -6.0 dB\n"
              "The true-peak ceiling of -1.0 dBTP held the gain back: the target is missed by "
              "2.1 LU");
    // With targetApplied false the gain, limiter and ceiling lines are left out even though their
    // fields are still set.
    targeted.targetApplied = false;
    const std::string notApplied = MixReportText(targeted);
    EXPECT_EQ(notApplied.substr(notApplied.find("\nLoudness target")),
              "\nLoudness target: -16.0 LUFS not applied: the mix is too short or too quiet to "
              "have a loudness");
}

TEST(MixReport, JsonHoldsTheFiguresAndEachEntrysStart)
{
    MixReport report = SampleReport();
    report.cancelled = true;
    const nlohmann::json json = nlohmann::json::parse(MixReportJson(report, "/music/mix.wav"));
    EXPECT_EQ(json["output"], "/music/mix.wav");
    // A cancelled report is written with completed false.
    EXPECT_EQ(json["completed"], false);
    EXPECT_EQ(json["sample_rate"], 44100);
    EXPECT_EQ(json["length"], "01:02:05");
    EXPECT_EQ(json["length_frames"], 164272517u);
    EXPECT_NEAR(json["length_seconds"].get<double>(), 3725.0, 0.01);
    EXPECT_EQ(json["peak_sample"], 32767);
    // 0 dBFS is written as a number here, unlike the -inf of a silent report, which becomes null
    // below.
    EXPECT_EQ(json["peak_dbfs"], 0.0);
    EXPECT_NEAR(json["integrated_lufs"].get<double>(), -14.26, 1e-9);
    EXPECT_NEAR(json["loudness_range_lu"].get<double>(), 6.04, 1e-9);
    EXPECT_EQ(json["full_scale_samples"], 12);
    ASSERT_EQ(json["entries"].size(), 2u);
    EXPECT_EQ(json["entries"][0]["start"], "00:00:00");
    EXPECT_EQ(json["entries"][0]["start_frame"], 0);
    EXPECT_EQ(json["entries"][0]["title"], "First");
    EXPECT_EQ(json["entries"][1]["start"], "00:02:10");
    EXPECT_EQ(json["entries"][1]["start_frame"], 130 * kRate + 5);
    EXPECT_NEAR(json["entries"][1]["start_seconds"].get<double>(), 130.0, 0.01);
    // A title that is not UTF-8 is written with the replacement character.
    EXPECT_EQ(json["entries"][1]["title"], "Caf\xc3\xa9 \xef\xbf\xbd");

    EXPECT_TRUE(json["loudness_target_lufs"].is_null());
    EXPECT_TRUE(json["true_peak_ceiling_dbtp"].is_null());
    // With no target set, the target and ceiling are null, gain_db reads 0 and target_applied is
    // null rather than false.
    EXPECT_EQ(json["gain_db"], 0.0);
    EXPECT_EQ(json["ceiling_held_gain"], false);
    EXPECT_TRUE(json["target_applied"].is_null());
    report.targetLufs = -23.0;
    report.ceilingDbtp = -2.0;
    report.targetApplied = true;
    // JSON keeps two decimals: -4.567 becomes -4.57, 5.999 becomes 6.0 and 0.123 becomes 0.12; the
    // limiter depth stays positive here, unlike in the text.
    report.gainDb = -4.567;
    report.limiterSeconds = 3.25;
    report.limiterDeepestDb = 5.999;
    report.ceilingHeld = true;
    report.targetShortfallDb = 0.123;
    const nlohmann::json targeted = nlohmann::json::parse(MixReportJson(report, "mix.wav"));
    EXPECT_EQ(targeted["loudness_target_lufs"], -23.0);
    EXPECT_EQ(targeted["true_peak_ceiling_dbtp"], -2.0);
    EXPECT_EQ(targeted["target_applied"], true);
    EXPECT_NEAR(targeted["gain_db"].get<double>(), -4.57, 1e-9);
    EXPECT_NEAR(targeted["limiter_seconds"].get<double>(), 3.25, 1e-9);
    EXPECT_NEAR(targeted["limiter_deepest_db"].get<double>(), 6.0, 1e-9);
    EXPECT_EQ(targeted["ceiling_held_gain"], true);
    EXPECT_NEAR(targeted["target_missed_lu"].get<double>(), 0.12, 1e-9);

    // Figures that do not exist are null.
    MixReport silent;
    silent.integratedLufs = -HUGE_VAL;
    const nlohmann::json none = nlohmann::json::parse(MixReportJson(silent, "-"));
    EXPECT_TRUE(none["peak_dbfs"].is_null());
    EXPECT_TRUE(none["integrated_lufs"].is_null());
    EXPECT_EQ(none["completed"], true);
    EXPECT_TRUE(none["entries"].is_array() && none["entries"].empty());
}

TEST(MixReport, WriteNamesTheFileAndTheReasonAndKeepsAnOldReport)
{
    fixture::TempDir dir;
    const std::string path = dir.Path("report.json");
    std::string error;
    // The file must hold exactly MixReportJson's output for the same report and output name.
    ASSERT_TRUE(WriteMixReport(path, SampleReport(), "mix.wav", error)) << error;
    const fixture::Bytes written = fixture::ReadBytes(path);
    EXPECT_EQ(std::string(written.begin(), written.end()),
              MixReportJson(SampleReport(), "mix.wav"));

    const std::string missing = dir.Path("no folder/report.json");
    EXPECT_FALSE(WriteMixReport(missing, SampleReport(), "mix.wav", error));
    // The message is the loaded string followed by the path and the reason.
    EXPECT_EQ(error, LoadString(IDS_CANNOT_WRITE_REPORT) + missing + ": no such folder");

    // A folder in the report's place: refused, nothing in the folder touched.
    EXPECT_FALSE(WriteMixReport(dir.Root().string(), SampleReport(), "mix.wav", error));
    // Only the path followed by ": " is checked, since this test does not fix the reason given for
    // a folder in the way; the earlier report must stay byte for byte unchanged.
    EXPECT_NE(error.find(dir.Root().string() + ": "), std::string::npos) << error;
    EXPECT_TRUE(fixture::ReadBytes(path) == written);
}

} // namespace
