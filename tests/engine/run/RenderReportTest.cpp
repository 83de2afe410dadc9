/*
 * Checks the MixReport a CRenderRun gives: frames, peak, full-scale count, integrated loudness and
 * loudness range must match a separate measurement of the written WAV, be equal for one and three
 * jobs, cover only what was written when a run is cancelled, and reset to the default after a
 * failure. The fixture builds a three-entry playlist with 1 s cross-fades. Run makes a fresh host
 * and run for each call, sets the job count and output path, and compares the run's report with
 * the one the completion carried.
 */
#include "engine/model/CBeatCurve.h"
#include "engine/model/CurvePresets.h"
#include "engine/model/MixSettings.h"
#include "engine/run/CRenderRun.h"
#include "support/MeasureWav.h"
#include "support/MixModel.h"
#include "support/RecordingHost.h"
#include "support/WavFixture.h"

#include <atomic>
#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

namespace {

using model::Frames;

constexpr uint32_t kRate = 44100;

// Each sample is the rounded 1 kHz sine value at 44100 frames per second, copied to both channels;
// a peak of 32767 reaches full scale.
Frames Sine(size_t count, double peak)
{
    Frames frames(count);
    for (size_t k = 0; k < count; ++k) {
        const auto s = static_cast<int16_t>(
            std::lround(peak * std::sin(6.283185307179586 * 1000.0 * k / kRate)));
        frames[k] = Frame{s, s};
    }
    return frames;
}

// The same loudness, peak and length (the entries aside).
bool SameFigures(const MixReport& a, const MixReport& b)
{
    // The loudness figures are compared exactly, so both measurements must produce identical
    // doubles.
    return a.frames == b.frames && a.peakSample == b.peakSample &&
           a.fullScaleSamples == b.fullScaleSamples && a.integratedLufs == b.integratedLufs &&
           a.loudnessRangeLu == b.loudnessRangeLu;
}

// Three entries joined by cross-fades of 1 s: a full-scale 1 kHz sine (heard from 0), loud
// music (from 2 s) and a quiet sine (from 5 s); the mix lasts 6 s.
class RenderReport : public ::testing::Test
{
protected:
    RenderReport()
    {
        BuildDefaultCurve(curve);
        params.curve = &curve;
        AddEntry("Full-scale sine", Sine(3 * kRate, 32767.0));
        AddEntry("Second", model::Pattern(4 * kRate, 2));
        AddEntry("Quiet", Sine(kRate, 1000.0));
        params.fadeSeconds = 1;
        // 3 s + 4 s + 1 s less two 1 s cross-fades gives the 6 s the first test asserts.
        params.totalFrames = static_cast<uint32_t>(TotalMixFrames(params.entries, 1));
    }

    void AddEntry(const std::string& title, const Frames& frames)
    {
        PlaylistEntry entry;
        ASSERT_EQ(ReadEntry(dir.Write(title + ".wav", model::WavOf(frames)), entry).error,
                  SourceError::None);
        params.entries.push_back(entry);
    }

    // The run's report, after checking it is the one the completion showed (if any).
    MixReport Run(int jobs, uint64_t cancelAtPump, const std::string& output)
    {
        fixture::RecordingHost host;
        host.cancelAtPump = cancelAtPump;
        CRenderRun run(host);
        params.jobs = jobs;
        params.outputPath = dir.Path(output);
        run.SetParams(params);
        run.RunMix();
        EXPECT_TRUE(host.messages.empty());
        // A cancelAtPump of 0 means no cancel, so exactly one completion is expected; a cancelled
        // run expects none.
        EXPECT_EQ(host.completions, cancelAtPump == 0 ? 1 : 0);
        if (host.completions == 1) {
            EXPECT_EQ(host.report, run.GetReport());
        }
        return run.GetReport();
    }

    fixture::TempDir dir;
    CBeatCurve curve;
    MixParams params;
};

TEST_F(RenderReport, MeasuresEveryFrameWrittenTheSameWithAnyNumberOfJobs)
{
    ASSERT_EQ(params.totalFrames, 6 * kRate);
    const MixReport one = Run(1, 0, "one.wav");
    const MixReport three = Run(3, 0, "three.wav");
    // Full equality here includes the entry list and the cancelled flag, not just the figures.
    EXPECT_EQ(one, three);
    EXPECT_TRUE(SameFigures(one, fixture::MeasureWav(dir.Path("one.wav"))));
    EXPECT_EQ(one.frames, 6 * kRate);
    EXPECT_FALSE(one.cancelled);
    // The full-scale sine makes the mix loud enough to measure above -20 LUFS.
    EXPECT_GT(one.integratedLufs, -20.0);
    const std::vector<MixReport::Entry> entries = {
        {0, "Full-scale sine"}, {2 * kRate, "Second"}, {5 * kRate, "Quiet"}};
    EXPECT_EQ(one.entries, entries);
}

TEST_F(RenderReport, ARunNotMeasuringWritesTheSameMixAndReportsOnlyWhatItWrote)
{
    const MixReport measured = Run(1, 0, "measured.wav");
    // With measuring off the bytes written must not change; only the peak and loudness figures
    // stay at 0 while frames and entries are still reported.
    params.measure = false;
    for (const int jobs : {1, 3}) {
        SCOPED_TRACE(jobs);
        const MixReport report = Run(jobs, 0, "unmeasured.wav");
        EXPECT_EQ(fixture::ReadBytes(dir.Path("unmeasured.wav")),
                  fixture::ReadBytes(dir.Path("measured.wav")));
        EXPECT_EQ(report.frames, measured.frames);
        EXPECT_EQ(report.entries, measured.entries);
        EXPECT_EQ(report.peakSample, 0);
        EXPECT_EQ(report.integratedLufs, 0.0);
    }
}

TEST_F(RenderReport, ACancelledRunReportsWhatItWrote)
{
    for (const int jobs : {1, 3}) {
        SCOPED_TRACE(jobs);
        // A one-thread run asks after every frame: it stops inside the second entry.
        const MixReport report = Run(jobs, jobs == 1 ? 3 * kRate : 40, "stopped.wav");
        const MixReport written = fixture::MeasureWav(dir.Path("stopped.wav"));
        EXPECT_TRUE(SameFigures(report, written));
        EXPECT_TRUE(report.cancelled);
        EXPECT_LT(report.frames, params.totalFrames);
        // No listed entry may start at or after the last frame written.
        for (const MixReport::Entry& entry : report.entries)
            EXPECT_LT(entry.startFrame, report.frames);
        if (jobs == 1) {
            EXPECT_EQ(report.frames, 3 * kRate);
            EXPECT_EQ(report.entries.size(), 2u);
        }
    }
}

TEST_F(RenderReport, AFailedRunReportsNothing)
{
    Run(1, 0, "first.wav");
    // Removing the third entry's file makes this second run fail with one message, and its report
    // must equal a default MixReport.
    std::filesystem::remove(params.entries[2].path);
    fixture::RecordingHost host;
    CRenderRun run(host);
    run.SetParams(params);
    run.RunMix();
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(run.GetReport(), MixReport());
}

} // namespace
