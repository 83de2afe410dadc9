/*
 * Runs CRenderRun end to end: each test writes WAV entries into a temporary folder, fills
 * MixParams, runs the mix against a RecordingHost and checks the output file, the messages,
 * completions, pumps and progress updates the host recorded. Expected audio comes from
 * model::Music, which lists the plays and cross-fades an entry sequence should give, rendered by
 * model::Mix with the same parameters. Failure tests require the output path to hold what it held
 * before, with no dot-named file left in the folder. The job-count tests require a run in parts to
 * write the same bytes, messages and progress texts as a one-thread run.
 */
#include "engine/model/CBeatCurve.h"
#include "engine/model/CurvePresets.h"
#include "engine/model/MixSettings.h"
#include "engine/run/CRenderRun.h"
#include "engine/text/StringTable.h"
#include "support/FileSizeLimit.h"
#include "support/MixModel.h"
#include "support/RecordingHost.h"
#include "support/WavFixture.h"

#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <sys/resource.h>

#include <gtest/gtest.h>

namespace {

using model::Frames;

// Totals, pump counts and expected lengths are all in output frames at this rate, whatever rate an
// entry's file has.
constexpr uint32_t kRate = 44100;

class RenderRun : public ::testing::Test
{
protected:
    RenderRun()
    {
        BuildDefaultCurve(curve);
        params.outputPath = dir.Path("out.wav");
        params.curve = &curve;
    }

    void AddEntry(const std::string& title, const fixture::Bytes& wav)
    {
        PlaylistEntry entry;
        ASSERT_EQ(ReadEntry(dir.Write(title + ".wav", wav), entry).error, SourceError::None);
        playlist.push_back(entry);
    }

    void AddEntry(const std::string& title, const Frames& frames)
    {
        AddEntry(title, model::WavOf(frames));
    }

    // An entry whose file is gone by the time the run needs it.
    void AddMissingEntry(const std::string& title)
    {
        // The entry is built directly rather than through ReadEntry, so no file exists and nothing
        // notices until the run opens it.
        playlist.push_back({dir.Path(title + ".wav"), title, 1, kRate});
    }

    int TotalSeconds() const { return TotalLengthSeconds(playlist, params.fadeSeconds); }

    // The playlist is copied into params on every call, so a test may clear and rebuild it between
    // runs.
    void Run(uint32_t totalFrames)
    {
        params.totalFrames = totalFrames;
        params.entries = playlist;
        run.SetParams(params);
        run.RunMix();
    }

    uint32_t TotalFrames() const
    {
        return static_cast<uint32_t>(TotalMixFrames(playlist, params.fadeSeconds));
    }

    void RunWholeMix() { Run(TotalFrames()); }

    fixture::Bytes Output() const { return fixture::ReadBytes(params.outputPath); }

    // Reads 16-bit little-endian stereo pairs after a 44-byte header, e.g. bytes 0x34 0x12 give
    // the sample 0x1234.
    Frames OutputFrames() const
    {
        const fixture::Bytes bytes = Output();
        Frames frames;
        for (size_t at = 44; at + 4 <= bytes.size(); at += 4)
            frames.push_back(Frame{static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8),
                                   static_cast<int16_t>(bytes[at + 2] | bytes[at + 3] << 8)});
        return frames;
    }

    // The file holds `frames` frames and its size fields say so (or stay 0 when unpatched).
    void ExpectFile(uint32_t frames, bool patched) const
    {
        const fixture::Bytes bytes = Output();
        ASSERT_EQ(bytes.size(), 44u + 4u * frames);
        EXPECT_EQ(fixture::GetU32(bytes, 4), patched ? 36u + 4u * frames : 0u);
        EXPECT_EQ(fixture::GetU32(bytes, 40), patched ? 4u * frames : 0u);
    }

    // After a failure: the output path holds what it held before the run (nothing when
    // `before` is empty), and no temporary file is left beside it.
    void ExpectOutputAsItWas(const std::optional<fixture::Bytes>& before) const
    {
        // The file must exist exactly when there was something before the run, and then hold those
        // same bytes.
        EXPECT_EQ(std::filesystem::exists(params.outputPath), before.has_value());
        if (before) {
            EXPECT_TRUE(Output() == *before);
        }
        // Any name in the folder that starts with a dot counts as a leftover temporary file.
        for (const auto& entry : std::filesystem::directory_iterator(dir.Root()))
            EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
    }

    void ExpectOutputEquals(const model::Music& music) const
    {
        // Lengths are compared first so a frame loop never reads past the shorter output.
        const Frames expected = model::Mix(music, params);
        const Frames actual = OutputFrames();
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t n = 0; n < expected.size(); ++n) {
            ASSERT_EQ(actual[n].left, expected[n].left) << "frame " << n;
            ASSERT_EQ(actual[n].right, expected[n].right) << "frame " << n;
        }
    }

    fixture::TempDir dir;
    std::vector<PlaylistEntry> playlist;
    CBeatCurve curve;
    MixParams params;
    fixture::RecordingHost host;
    CRenderRun run{host};
};

TEST_F(RenderRun, EmptyPlaylistGivesHeaderOnlyFileAndCompletion)
{
    // With no entries the total is 0 frames, so only a header with patched sizes is written and
    // the run still completes.
    RunWholeMix();
    ExpectFile(0, true);
    EXPECT_EQ(host.completions, 1);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_FALSE(run.IsRunning());
}

TEST_F(RenderRun, SingleEntryPlaysWholeWithoutCrossfadeAndOnePumpPerFrame)
{
    const Frames a = model::Pattern(10 * kRate, 1);
    AddEntry("a", a);
    // A 5 s fade with a single entry has nothing to cross-fade with, so all 10 s play as they are;
    // one pump per frame gives 441000 pumps.
    params.fadeSeconds = 5;
    RunWholeMix();

    model::Music music;
    music.BeginEntry();
    music.Play(a, 0, a.size());
    ExpectFile(10 * kRate, true);
    ExpectOutputEquals(music);
    EXPECT_EQ(host.pumps, 10u * kRate);
    EXPECT_EQ(host.completions, 1);
    EXPECT_EQ(host.remainingTexts, std::vector<std::string>{"---"});
}

TEST_F(RenderRun, NextEntryContinuesWhereItsCrossfadeLeftIt)
{
    const Frames a = model::Pattern(30 * kRate, 1);
    const Frames b = model::Pattern(40 * kRate, 2);
    AddEntry("a", a);
    AddEntry("b", b);
    // 30 s + 40 s less the 10 s cross-fade gives 60 s: 20 s of a alone, 10 s of a's end over b's
    // start, then b's remaining 30 s from its 10 s mark.
    params.fadeSeconds = 10;
    params.sound.mediumTone = true;
    ASSERT_EQ(TotalSeconds(), 60);
    RunWholeMix();

    model::Music music;
    music.BeginEntry();
    music.Play(a, 0, 20 * kRate);
    music.Fade(a, 20 * kRate, b, 0, 10 * kRate, 10 * kRate);
    music.BeginEntry();
    music.Play(b, 10 * kRate, 30 * kRate);
    ExpectFile(60 * kRate, true); // the total is reached with the playlist's last frame
    ExpectOutputEquals(music);
    EXPECT_EQ(host.completions, 1);
}

TEST_F(RenderRun, LowerRateEntriesContributeTheirFullLength)
{
    for (const int rate : {22050, 11025}) {
        SCOPED_TRACE(rate);
        playlist.clear();
        // 20 s of 8-bit mono at 22050 or 11025 Hz must still fill 20 s at 44100, i.e. 882000
        // frames.
        const std::vector<int> samples(static_cast<size_t>(20 * rate), 200); // 8-bit mono
        AddEntry("low", fixture::BuildWav(1, rate, 8, samples));
        ASSERT_EQ(TotalSeconds(), 20);
        host.completions = 0;
        // Asking for 30 s of a 20 s playlist ends the run, with a completion, when the playlist
        // runs out.
        Run(30 * kRate); // more than the playlist holds: it is exhausted first
        ExpectFile(20 * kRate, true);
        EXPECT_EQ(host.completions, 1);
    }
}

TEST_F(RenderRun, CancelKeepsTheFrameInHandAndLeavesAValidFile)
{
    AddEntry("a", model::Pattern(2 * kRate, 1));
    // Cancelling at pump 1000 keeps 1000 frames, and the header sizes are still patched to match
    // them.
    host.cancelAtPump = 1000;
    RunWholeMix();
    ExpectFile(1000, true);
    EXPECT_TRUE(run.WasCancelled());
    EXPECT_EQ(host.completions, 0);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(RenderRun, MissingEntryStopsTheRunWithItsNameAndLeavesNoOutput)
{
    AddEntry("a", model::Pattern(kRate, 1));
    AddMissingEntry("Gone Song");
    // With no fade the missing entry is opened only when its own part starts after 1 s; the run
    // then fails with its title and creates no output.
    params.fadeSeconds = 0;
    RunWholeMix();
    ExpectOutputAsItWas(std::nullopt);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messageIds[0], IDS_CANNOT_OPEN_INPUT);
    EXPECT_EQ(host.messages[0], "Cannot open input file:   Gone Song");
    EXPECT_EQ(host.completions, 0);
}

TEST_F(RenderRun, MissingEntryNeededForACrossfadeStopsTheRunToo)
{
    AddEntry("a", model::Pattern(3 * kRate, 1));
    AddMissingEntry("Gone");
    params.fadeSeconds = 1;
    const fixture::Bytes before = {'o', 'l', 'd'};
    fixture::WriteBytes(params.outputPath, before);
    // With a 1 s fade the cross-fade starts at 2 s of a's 3 s, so the missing entry is needed
    // before the 3 s total is reached, and the old bytes must survive.
    Run(3 * kRate); // fails at the cross-fade's first frame
    ExpectOutputAsItWas(before);
    EXPECT_EQ(host.messages, std::vector<std::string>{"Cannot open input file:   Gone"});
}

// A file cut short after it joined the playlist, or while the run reads it, stops the run
// with its path instead of mixing silence.
TEST_F(RenderRun, InputCutShortStopsTheRunNamingIt)
{
    // The cut leaves 44 + 4*kRate bytes, 1 s of the 3 s entry; a pump number of 0 selects a cut
    // made before the run starts.
    for (const uint64_t cutAtPump : {uint64_t{0}, uint64_t{1000}}) {
        SCOPED_TRACE(cutAtPump == 0 ? "before the run" : "during the run");
        playlist.clear();
        host.messages.clear();
        host.messageIds.clear();
        AddEntry("a", model::Pattern(3 * kRate, 1));
        const std::string path = playlist[0].path;
        const auto cut = [&path] { std::filesystem::resize_file(path, 44 + 4 * kRate); };
        if (cutAtPump == 0)
            cut();
        host.onPump = [&](uint64_t pump) {
            if (pump == cutAtPump)
                cut();
        };
        RunWholeMix();
        EXPECT_EQ(host.messageIds, std::vector<int>{IDS_INPUT_CHANGED});
        EXPECT_EQ(host.messages,
                  std::vector<std::string>{"Input file changed while mixing: " + path});
        // The failing path is also kept on the run object after the message.
        EXPECT_EQ(run.GetFailedPath(), path);
        EXPECT_EQ(host.completions, 0);
        ExpectOutputAsItWas(std::nullopt);
    }
}

TEST_F(RenderRun, TotalReachedMidEntryCompletesWithoutReadingFurther)
{
    // A 1 s total ends inside a's 2 s, so the missing second entry is never opened and the run
    // completes without a message.
    AddEntry("a", model::Pattern(2 * kRate, 1));
    AddMissingEntry("never read");
    params.fadeSeconds = 0;
    Run(kRate);
    ExpectFile(kRate, true);
    EXPECT_EQ(host.completions, 1);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(RenderRun, UncreatableOutputShowsItsMessageOnly)
{
    AddEntry("a", model::Pattern(kRate, 1));
    // The message carries the system reason after a line break, and no frame is pumped because the
    // output is never opened.
    params.outputPath = dir.Path("no such folder/out.wav");
    RunWholeMix();
    EXPECT_EQ(host.messageIds, std::vector<int>{IDS_CANNOT_CREATE_OUTPUT});
    EXPECT_EQ(host.messages,
              std::vector<std::string>{"Cannot create output file.\nNo such folder"});
    EXPECT_EQ(host.completions, 0);
    EXPECT_EQ(host.pumps, 0u);
}

TEST_F(RenderRun, ProgressStartsAtFrameZeroAndFollowsTheEntries)
{
    AddEntry("First", model::Pattern(kRate, 1));
    AddEntry("Second", model::Pattern(kRate, 2));
    params.fadeSeconds = 0;
    // Each update advances the recorded clock by one second, so elapsed and remaining times can be
    // checked.
    host.clockStep = 1; // one second passes after each update
    RunWholeMix();

    // Two 1 s entries make 88200 frames; at frame 22050 completed is 25%, current 50%, elapsed 1
    // s, and remaining 1 s * 75/25 = 3 s.
    ASSERT_EQ(host.updates.size(), 4u); // frames 0, 22050, 44100, 66150
    const ProgressFigures& first = host.updates[0].figures;
    EXPECT_EQ(first.completed, 0);
    EXPECT_EQ(first.current, 0);
    EXPECT_EQ(first.completedText, "Completed 0%");
    EXPECT_EQ(first.currentText, "Current 0%");
    EXPECT_EQ(first.filesText, "Files 1 / 2");
    EXPECT_EQ(first.fileName, "First");
    EXPECT_EQ(first.elapsedText, "00:00:00");
    EXPECT_EQ(first.remainingText, "---");

    const ProgressFigures& second = host.updates[1].figures;
    EXPECT_EQ(second.completedText, "Completed 25%");
    EXPECT_EQ(second.currentText, "Current 50%");
    EXPECT_EQ(second.elapsedText, "00:00:01");
    EXPECT_EQ(second.remainingText, "00:00:03");

    const ProgressFigures& third = host.updates[2].figures;
    // The third update is the first one in the second entry, so its entry index is 1 and current
    // restarts at 0%.
    EXPECT_EQ(host.updates[2].i, 1);
    EXPECT_EQ(third.filesText, "Files 2 / 2");
    EXPECT_EQ(third.fileName, "Second");
    EXPECT_EQ(third.completedText, "Completed 50%");
    EXPECT_EQ(third.currentText, "Current 0%");
}

TEST_F(RenderRun, ProgressIsShownOnlyWhenTheElapsedSecondsGrow)
{
    AddEntry("a", model::Pattern(2 * kRate, 1));
    // With the clock standing still the elapsed seconds never grow, so only the update at frame 0
    // is shown.
    RunWholeMix(); // the clock stands still
    ASSERT_EQ(host.updates.size(), 1u);
    EXPECT_EQ(host.updates[0].figures.elapsedText, "00:00:00");
}

// Entries with fractions of a second: a cross-fade lasts exactly the fade, to the last frame of
// the entry before, and every frame of both entries is heard.
TEST_F(RenderRun, EntriesWithFractionsAreHeardToTheirLastFrame)
{
    // Full-scale opposite entries: a weight above 1 would wrap the samples round.
    const Frames a = model::Constant(kRate * 5 / 2, 30000, -30000);
    // b's 777 extra frames give it a fraction of a second, like a's 2.5 s.
    const Frames b = model::Pattern(2 * kRate + 777, 2);
    for (const int fade : {1, 0}) {
        SCOPED_TRACE(fade);
        playlist.clear();
        AddEntry("a", a);
        AddEntry("b", b);
        params.fadeSeconds = fade;
        const uint32_t fadeFrames = static_cast<uint32_t>(fade) * kRate;
        RunWholeMix();

        model::Music music;
        music.BeginEntry();
        music.Play(a, 0, a.size() - fadeFrames);
        music.Fade(a, a.size() - fadeFrames, b, 0, fadeFrames, fadeFrames);
        music.BeginEntry();
        music.Play(b, fadeFrames, b.size() - fadeFrames);
        // With a 1 s fade: 110250 + 88977 - 44100 = 155127 frames; with no fade, the two entries
        // back to back.
        ExpectFile(static_cast<uint32_t>(a.size() + b.size()) - fadeFrames, true);
        ExpectOutputEquals(music);
        EXPECT_EQ(host.messages.size(), 0u);
    }
}

// A long playlist of entries of 3.5 s: the last entry is heard to its end.
TEST_F(RenderRun, EveryEntryOfAFractionalPlaylistIsHeard)
{
    // Twenty 3.5 s entries with 1 s cross-fades check that the fractions do not drift as entries
    // accumulate.
    std::vector<Frames> entries;
    for (int i = 0; i < 20; ++i) {
        entries.push_back(model::Pattern(kRate * 7 / 2, i + 1));
        AddEntry("e" + std::to_string(i), entries.back());
    }
    params.fadeSeconds = 1;
    RunWholeMix();

    model::Music music;
    uint32_t from = 0; // where the entry's own part begins in its file
    for (size_t i = 0; i < entries.size(); ++i) {
        music.BeginEntry();
        const bool last = i + 1 == entries.size();
        // Own part: the first entry 3.5-0-1 = 2.5 s, middle ones 3.5-1-1 = 1.5 s, the last 3.5-1-0
        // = 2.5 s.
        const uint32_t own = kRate * 7 / 2 - from - (last ? 0 : kRate);
        music.Play(entries[i], from, own);
        if (!last)
            music.Fade(entries[i], from + own, entries[i + 1], 0, kRate, kRate);
        from = kRate;
    }
    // 20 * 3.5 s = 70 s less 19 fades of 1 s gives 51 s.
    ASSERT_EQ(music.frames.size(), 51u * kRate); // 20 x 3.5 s less 19 fades of 1 s
    ExpectFile(51 * kRate, true);
    ExpectOutputEquals(music);
}

TEST_F(RenderRun, JointsThatCannotCrossfadePlayTheNextEntryFromItsStart)
{
    const Frames e1 = model::Pattern(kRate, 1);
    const Frames e3a = model::Pattern(3 * kRate, 2);
    const Frames e3b = model::Pattern(3 * kRate, 3);
    const Frames e3c = model::Pattern(3 * kRate, 4);
    const uint32_t fade = 2 * kRate;

    {
        // A 1 s entry cannot cover a 2 s fade, so the joint is plain: 1 s then all 3 s of the
        // next, 4 s in all.
        SCOPED_TRACE("first entry shorter than the fade");
        playlist.clear();
        AddEntry("one", e1);
        AddEntry("three", e3a);
        params.fadeSeconds = 2;
        RunWholeMix();
        model::Music music;
        music.BeginEntry();
        music.Play(e1, 0, kRate);
        music.BeginEntry();
        music.Play(e3a, 0, 3 * kRate);
        ExpectFile(4 * kRate, true);
        ExpectOutputEquals(music);
    }
    {
        // The fade cannot be taken from a 1 s next entry either, so both play whole.
        SCOPED_TRACE("next entry shorter than the fade");
        playlist.clear();
        AddEntry("three", e3a);
        AddEntry("one", e1);
        RunWholeMix();
        model::Music music;
        music.BeginEntry();
        music.Play(e3a, 0, 3 * kRate);
        music.BeginEntry();
        music.Play(e1, 0, kRate);
        ExpectFile(4 * kRate, true);
        ExpectOutputEquals(music);
    }
    {
        // a's 1 s own part and the 2 s cross-fade use b's first 2 s; b's remaining 1 s is shorter
        // than the fade, so c starts plainly: 1+2+1+3 = 7 s.
        SCOPED_TRACE("own part left shorter than the fade by the cross-fade before");
        playlist.clear();
        AddEntry("a", e3a);
        AddEntry("b", e3b);
        AddEntry("c", e3c);
        RunWholeMix();
        model::Music music;
        music.BeginEntry();
        music.Play(e3a, 0, kRate);
        music.Fade(e3a, kRate, e3b, 0, fade, fade);
        music.BeginEntry();
        music.Play(e3b, fade, kRate);
        music.BeginEntry();
        music.Play(e3c, 0, 3 * kRate);
        ExpectFile(7 * kRate, true);
        ExpectOutputEquals(music);
    }
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(RenderRun, ZeroTotalWritesNoFrameAndOpensNoEntry)
{
    AddMissingEntry("never read");
    // A total of 0 writes a header only, pumps nothing and never opens the missing entry, yet
    // still completes.
    Run(0);
    ExpectFile(0, true);
    EXPECT_EQ(host.completions, 1);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(host.pumps, 0u);
}

using fixture::FileSizeLimit;

TEST_F(RenderRun, FailedWriteStopsTheRunWithItsReasonAndLeavesTheOutputAsItWas)
{
    struct Case
    {
        const char* when;
        uint32_t frames; // of the mix
        std::optional<fixture::Bytes> before;
    };
    // A short mix stays in the writer's buffer until the sizes are patched; a long one
    // meets the limit in the middle of the run.
    const Case cases[] = {
        {"at the end", 1000, std::nullopt},
        {"during the run", 2 * kRate, std::nullopt},
        {"during the run, over an existing output", 2 * kRate, fixture::Bytes(3000, 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        playlist.clear();
        AddEntry("a", model::Pattern(2 * kRate, 1));
        std::filesystem::remove(params.outputPath);
        if (c.before)
            fixture::WriteBytes(params.outputPath, *c.before);
        host.messages.clear();
        host.pumps = 0;
        {
            const FileSizeLimit limit(44 + 4 * 500);
            Run(c.frames);
        }
        EXPECT_EQ(host.messages,
                  std::vector<std::string>{"Cannot write to output file.\nFile too large"});
        EXPECT_EQ(host.completions, 0);
        // Fewer than 2*kRate pumps shows the run stopped before its last frame.
        EXPECT_LT(host.pumps, 2u * kRate);
        ExpectOutputAsItWas(c.before);
    }
}

TEST_F(RenderRun, EveryNumberOfJobsWritesTheSameBytes)
{
    // Points inserted in pairs at the same position make jumps in the curve instead of slopes.
    CBeatCurve steps; // steps up and down early in the mix, and a step at its end
    steps.SetConstant(0.2);
    for (const CurvePoint p : {CurvePoint{0.1, 0.2}, CurvePoint{0.1, 1.0}, CurvePoint{0.3, 1.0},
                               CurvePoint{0.3, 0.0}, CurvePoint{0.99, 0.5}, CurvePoint{0.99, 0.9}})
        steps.InsertPoint(&p);
    struct Case
    {
        const char* name;
        std::function<void()> entries;
        int fade;
        int harmonics;
        const CBeatCurve* curve;
        // A total of -1 selects TotalFrames(), the playlist's whole length.
        int64_t total; // frames; -1: the playlist's whole length
    };
    const Case cases[] = {
        {"every rate, cross-fades with fractions",
         [this] {
             AddEntry("a", model::Pattern(3 * kRate + 777, 1));
             AddEntry("b", fixture::LowRateWav(1, 22050, 8, 22050 * 5 / 2, 2));
             AddEntry("c", fixture::LowRateWav(2, 11025, 16, 11025 * 3 + 5, 3));
             AddEntry("d", model::Pattern(2 * kRate, 4));
         },
         1, 0, &curve, -1},
        {"fade 0 with fractions of a second",
         [this] {
             AddEntry("a", model::Pattern(2 * kRate + 1000, 1));
             AddEntry("b", model::Pattern(kRate + 30000, 2));
             AddEntry("c", model::Pattern(2 * kRate, 3));
         },
         0, 0, &curve, -1},
        {"fade 20: entries too short to cross-fade",
         [this] {
             AddEntry("a", model::Pattern(3 * kRate, 1));
             AddEntry("b", model::Pattern(2 * kRate + 5, 2));
         },
         20, 0, &curve, -1},
        {"harmonics on a curve with steps, own parts shorter than the fade",
         [this] {
             AddEntry("a", model::Pattern(4 * kRate, 1));
             AddEntry("b", model::Pattern(3 * kRate, 2));
             AddEntry("c", model::Pattern(3 * kRate, 3));
             AddEntry("d", model::Constant(2 * kRate, -32768, 32767));
         },
         2, 1, &steps, -1},
        {"one long entry", [this] { AddEntry("a", model::Pattern(10 * kRate, 5)); }, 10, 0, &curve,
         -1},
        {"total ends in the middle of an entry",
         [this] {
             AddEntry("a", model::Pattern(3 * kRate, 1));
             AddEntry("b", model::Pattern(3 * kRate, 2));
         },
         1, 1, &curve, 4 * kRate + 12345},
        {"total of one frame", [this] { AddEntry("a", model::Pattern(kRate, 1)); }, 0, 0, &curve,
         1},
        {"total of no frame", [this] { AddEntry("a", model::Pattern(kRate, 1)); }, 0, 0, &curve, 0},
        {"an entry missing at its cross-fade",
         [this] {
             AddEntry("a", model::Pattern(3 * kRate + 5, 1));
             AddMissingEntry("Gone");
         },
         1, 0, &curve, 5 * kRate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        playlist.clear();
        c.entries();
        params.entries = playlist;
        params.fadeSeconds = c.fade;
        // The harmonics flag switches both the medium and the high tone together.
        params.sound.mediumTone = c.harmonics;
        params.sound.highTone = c.harmonics;
        params.curve = c.curve;
        params.totalFrames = c.total < 0 ? TotalFrames() : static_cast<uint32_t>(c.total);
        fixture::Bytes reference;
        std::vector<std::string> messages;
        std::vector<fixture::ProgressUpdate> updates;
        int completions = 0;
        // The one-job run is the reference; 2, 3 and 8 jobs must match its bytes, messages,
        // completions and progress texts.
        for (const int jobs : {1, 2, 3, 8}) {
            SCOPED_TRACE(jobs);
            fixture::RecordingHost told;
            told.clockStep = 1;
            CRenderRun parts(told);
            params.jobs = jobs;
            parts.SetParams(params);
            parts.RunMix();
            if (jobs == 1) {
                reference = Output();
                messages = told.messages;
                updates = told.updates;
                completions = told.completions;
                // Progress updates are expected unless the total is 0 frames.
                ASSERT_EQ(updates.empty(), c.total == 0);
                continue;
            }
            EXPECT_TRUE(Output() == reference);
            EXPECT_EQ(told.messages, messages);
            EXPECT_EQ(told.completions, completions);
            // elapsedText is left out of the comparison, while the entry index and every other
            // text must match update by update.
            ASSERT_EQ(told.updates.size(), updates.size());
            for (size_t u = 0; u < updates.size(); ++u) {
                const ProgressFigures& a = told.updates[u].figures;
                const ProgressFigures& b = updates[u].figures;
                EXPECT_EQ(told.updates[u].i, updates[u].i);
                EXPECT_EQ(a.completedText, b.completedText);
                EXPECT_EQ(a.currentText, b.currentText);
                EXPECT_EQ(a.filesText, b.filesText);
                EXPECT_EQ(a.fileName, b.fileName);
                EXPECT_EQ(a.remainingText, b.remainingText);
            }
        }
    }
}

// A run in parts meets a failure as the one-thread run does: one message, and an output
// that stays as it was. The reader runs at most the ring's chunks (about 10 s at 3 jobs)
// ahead of the first frame written.
TEST_F(RenderRun, FailuresInARunInPartsStopItWithOneMessage)
{
    struct Case
    {
        const char* when;
        int fade;
        bool missingNext;
        bool cutAtFirstPump;
        rlim_t sizeLimit; // 0: none
        std::string message;
    };
    // This is the path AddEntry("long", ...) writes, so the expected message can name it.
    const std::string longPath = dir.Path("long.wav");
    const Case cases[] = {
        {"the entry cut short while it is read", 0, false, true, 0,
         "Input file changed while mixing: " + longPath},
        {"the next entry gone at the cross-fade", 1, true, false, 0,
         "Cannot open input file:   Gone"},
        {"the disk full", 0, false, false, 44 + 4 * 5 * kRate,
         "Cannot write to output file.\nFile too large"},
    };
    params.jobs = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        playlist.clear();
        host.messages.clear();
        AddEntry("long", model::Pattern(30 * kRate, 1));
        if (c.missingNext)
            AddMissingEntry("Gone");
        params.fadeSeconds = c.fade;
        host.onPump = [&](uint64_t pump) {
            // At the first pump the 30 s entry is cut to 20 s while it is still being read.
            if (c.cutAtFirstPump && pump == 1)
                std::filesystem::resize_file(longPath, 44 + 4 * 20 * kRate);
        };
        {
            // The limit lives only inside this block, so it is lifted before the output is
            // checked.
            const std::optional<FileSizeLimit> limit =
                c.sizeLimit != 0 ? std::optional<FileSizeLimit>(std::in_place, c.sizeLimit)
                                 : std::nullopt;
            Run(30 * kRate);
        }
        EXPECT_EQ(host.messages, std::vector<std::string>{c.message});
        EXPECT_EQ(host.completions, 0);
        ExpectOutputAsItWas(std::nullopt);
    }
}

TEST_F(RenderRun, AStopAnswerInARunInPartsKeepsEveryFrameUpToTheFirstNotRendered)
{
    AddEntry("a", model::Pattern(8 * kRate, 1));
    // The whole 8 s mix, written with the fixture's job setting, is the reference for the
    // cancelled runs in parts.
    Run(8 * kRate);
    const fixture::Bytes whole = Output();
    // Each stop must leave a shorter file with patched sizes whose samples are a prefix of the
    // whole mix's samples.
    for (const uint64_t stopAt : {1u, 5u, 40u}) {
        SCOPED_TRACE(stopAt);
        fixture::RecordingHost told;
        told.clockStep = 1;
        told.cancelAtPump = stopAt;
        CRenderRun parts(told);
        params.jobs = 3;
        parts.SetParams(params);
        parts.RunMix();
        EXPECT_TRUE(parts.WasCancelled());
        EXPECT_EQ(told.completions, 0);
        EXPECT_TRUE(told.messages.empty());
        const fixture::Bytes cut = Output();
        ASSERT_LT(cut.size(), whole.size());
        const uint32_t frames = static_cast<uint32_t>(cut.size() - 44) / 4;
        ExpectFile(frames, true);
        EXPECT_TRUE(std::equal(cut.begin() + 44, cut.end(), whole.begin() + 44));
    }
}

} // namespace
