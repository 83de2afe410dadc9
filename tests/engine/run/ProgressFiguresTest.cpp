#include "engine/run/ProgressFigures.h"
#include "engine/run/KeptText.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgressFigures, PercentagesTruncateAndTextsFollowTheWindow)
{
    const ProgressFigures f =
        ProgressFigures::Make(1000, 3000, 2, 3, 4, 12, "Song", 3 * 3600 + 25 * 60 + 7);
    EXPECT_EQ(f.completed, 33);
    EXPECT_EQ(f.current, 66);
    EXPECT_EQ(f.completedText, "Completed 33%");
    EXPECT_EQ(f.currentText, "Current 66%");
    EXPECT_EQ(f.filesText, "Files 5 / 12");
    EXPECT_EQ(f.fileName, "Song");
    EXPECT_EQ(f.elapsedText, "03:25:07");
    EXPECT_EQ(f.remainingText, "06:50:14");
}

// A mix brought to a loudness target: the measuring shows as its own stage, each stage's
// bar runs from 0 to 100, and the time left counts the writing still to come.
TEST(ProgressFigures, MeasuringIsAStageOfItsOwn)
{
    const ProgressFigures measuring =
        ProgressFigures::Make(1000, 4000, 2, 4, 0, 3, "Song", 60, RunStage::Measuring);
    EXPECT_EQ(measuring.completed, 25);
    EXPECT_EQ(measuring.completedText, "Measuring 25%");
    EXPECT_EQ(measuring.currentText, "Current 50%");
    EXPECT_EQ(measuring.remainingText, "00:07:00"); // an eighth of the run in a minute
    const ProgressFigures writing =
        ProgressFigures::Make(1000, 4000, 2, 4, 0, 3, "Song", 300, RunStage::WritingMeasured);
    EXPECT_EQ(writing.completedText, "Completed 25%");
    EXPECT_EQ(writing.remainingText, "00:03:00"); // five eighths in five minutes
}

TEST(ProgressFigures, RemainingTimeScalesTheElapsedTimeToTheWholeMix)
{
    EXPECT_EQ(FormatRemaining(0.0, 0), "---");
    EXPECT_EQ(FormatRemaining(0.0, 50), "---");
    EXPECT_EQ(FormatRemaining(0.25, 30), "00:01:30");
    EXPECT_EQ(FormatRemaining(0.5, 30 * 3600), "30:00:00"); // hours are not wrapped
    EXPECT_EQ(FormatRemaining(1.0, 99), "00:00:00");
    EXPECT_EQ(FormatRemaining(1e-12, 1000), "596523:14:07"); // bounded, not undefined
}

TEST(ProgressFigures, ElapsedTimeWrapsAtADay)
{
    EXPECT_EQ(FormatElapsed(0), "00:00:00");
    EXPECT_EQ(FormatElapsed(59), "00:00:59");
    EXPECT_EQ(FormatElapsed(25 * 3600), "01:00:00");
    EXPECT_EQ(FormatElapsed(24 * 3600 - 1), "23:59:59");
}

TEST(ProgressFigures, FirstUpdateShowsZeroAndNoEstimate)
{
    const ProgressFigures f = ProgressFigures::Make(0, 44100, 0, 44100, 0, 3, "First", 0);
    EXPECT_EQ(f.completedText, "Completed 0%");
    EXPECT_EQ(f.currentText, "Current 0%");
    EXPECT_EQ(f.filesText, "Files 1 / 3");
    EXPECT_EQ(f.elapsedText, "00:00:00");
    EXPECT_EQ(f.remainingText, "---");
}

} // namespace

// After a cancel: the time kept of the part asked for, the file's name and the chapters the
// file holds (a format's limit, a WAV's cue points only when it marks the entries).
TEST(KeptText, SaysTheTimeOfThePartAskedForTheFileAndItsChapters)
{
    struct Case
    {
        const char* output;
        uint32_t from, to;
        size_t entries;
        bool marks;
        const char* text;
    };
    const Case cases[] = {
        {"/music/out/mix.ogg", 0, 0, 5, false, "00:08:25 of 00:42:39 kept in mix.ogg (5 chapters)"},
        {"mix.mp3", 0, 0, 1, false, "00:08:25 of 00:42:39 kept in mix.mp3 (1 chapter)"},
        {"/music/mix.wav", 0, 0, 5, false, "00:08:25 of 00:42:39 kept in mix.wav"},
        {"/music/mix.wav", 0, 0, 5, true, "00:08:25 of 00:42:39 kept in mix.wav (5 chapters)"},
        {"/music/mix.flac", 0, 0, 1200, false,
         "00:08:25 of 00:42:39 kept in mix.flac (999 chapters)"},
        // An excerpt: its own length.
        {"x.opus", 44100 * 60, 44100 * 600, 2, false,
         "00:08:25 of 00:09:00 kept in x.opus (2 chapters)"},
    };
    for (const Case& c : cases) {
        MixParams params;
        params.outputPath = c.output;
        params.totalFrames = 44100 * (42 * 60 + 39) + 100;
        params.fromFrame = c.from;
        params.toFrame = c.to;
        params.markEntries = c.marks;
        MixReport report;
        report.frames = 44100 * (8 * 60 + 25) + 7;
        report.cancelled = true;
        report.entries.resize(c.entries);
        EXPECT_EQ(KeptText(params, report), c.text) << c.output;
    }
}
