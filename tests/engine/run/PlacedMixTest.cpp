/*
 * Checks that a MixCursor placed at any frame, an excerpt rendered by CRenderRun at one or three
 * jobs, and a MixFeed started or changed mid-play all give exactly the frames of the whole mix
 * that a one-job CRenderRun writes. The fixture builds a four-entry playlist, a stepped curve and
 * the MixParams, then plans the entries' spans with the same fade, so EntryStart can turn an entry
 * index into an output frame. Each test first renders the reference with WholeMix and then
 * compares frame by frame. Further tests cover retuning part way through, entries whose file was
 * removed, and how ExcerptCues shifts cue points.
 */
#include "engine/model/CBeatCurve.h"
#include "engine/model/MixPlan.h"
#include "engine/run/CRenderRun.h"
#include "engine/run/MixCursor.h"
#include "engine/run/MixFeed.h"
#include "support/EncodeAudio.h"
#include "support/MixModel.h"
#include "support/RecordingHost.h"
#include "support/WavFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

namespace {

using model::Frames;
using model::FramesOf;

// Output sample rate; the first entry and several test positions are sized in whole seconds of it.
constexpr uint32_t kRate = 44100;

// Compares both channels; it also serves as the binary predicate handed to std::equal.
bool Same(Frame a, Frame b)
{
    return a.left == b.left && a.right == b.right;
}

// A mix of entries at every rate the WAV reader takes and one decoded entry resampled from
// 48000 Hz, cross-faded with fractions of a second, with harmonics on a curve with steps;
// rendered whole as the reference.
class PlacedMixTest : public ::testing::Test
{
protected:
    PlacedMixTest()
    {
        // A step inside, and a point added at the very end after the end point, as a click on
        // the plot's last column adds it: the preview must keep the points' order.
        curve.SetConstant(0.2);
        for (const CurvePoint p :
             {CurvePoint{0.3, 0.2}, CurvePoint{0.3, 0.9}, CurvePoint{1.0, 0.4}})
            curve.InsertPoint(&p);
        // The odd remainders on each length (777, 3, 5, 100 frames) keep entry ends and
        // cross-fades off round frame counts.
        Add(dir.Write("a.wav", model::WavOf(model::Pattern(3 * kRate + 777, 1))));
        Add(dir.Write("b.wav", fixture::LowRateWav(1, 22050, 8, 22050 * 5 / 2 + 3, 2)));
        Add(dir.Write("c.wav", fixture::LowRateWav(2, 11025, 16, 11025 * 3 + 5, 3)));
        const std::string d = dir.Path("d.flac");
        // Encoded at 48000 Hz, so this entry must be resampled as it is read into the mix.
        EXPECT_EQ(fixture::EncodeAudio(d, {"flac", "flac", 48000, 2},
                                       fixture::ToneSamples(48000 * 3 + 100, 2, 48000, 0.6)),
                  "");
        Add(d);
        params.entries = playlist;
        params.fadeSeconds = 1;
        params.sound.mediumTone = true;
        params.sound.highTone = true;
        params.curve = &curve;
        // Taken from the same playlist and fade the render uses, so WholeMix's frame count can be
        // asserted equal to it.
        params.totalFrames = static_cast<uint32_t>(TotalMixFrames(playlist, params.fadeSeconds));
        std::vector<uint32_t> lengths;
        for (const PlaylistEntry& entry : playlist)
            lengths.push_back(entry.frames);
        // Planned from the entries' own frame counts with the mix's fade, so each span's ownFrames
        // and crossStart sit on the same timeline the render uses.
        spans = MixPlan::Plan(lengths, params.fadeSeconds);
    }

    void Add(const std::string& path)
    {
        PlaylistEntry entry;
        // ASSERT only returns from Add: on a failed read the entry is not pushed and the
        // constructor carries on with a shorter playlist while the test is marked failed.
        ASSERT_EQ(ReadEntry(path, entry).error, SourceError::None) << path;
        playlist.push_back(entry);
    }

    // The whole mix as the one-thread run writes it.
    Frames WholeMix(const MixParams& mix)
    {
        // A copy with its own output path, so the reference never overwrites a file the caller
        // writes.
        MixParams whole = mix;
        whole.outputPath = dir.Path("whole.wav");
        fixture::RecordingHost host;
        CRenderRun run(host);
        run.SetParams(whole);
        run.RunMix();
        EXPECT_EQ(host.completions, 1);
        return FramesOf(fixture::ReadBytes(whole.outputPath));
    }

    // Output frame where entry i's own part begins.
    uint32_t EntryStart(size_t i) const
    {
        // Sums the ownFrames of every earlier entry; EntryStart(0) is 0 and EntryStart(2) is
        // spans[0].ownFrames + spans[1].ownFrames.
        uint32_t start = 0;
        for (size_t e = 0; e < i; ++e)
            start += spans[e].ownFrames;
        return start;
    }

    // The first frame at or after `from` where the right channel of the mix's tone re-tunes
    // (its phase restarts: the sample is exactly 0 after a negative one).
    uint32_t RetuneAfter(uint32_t from) const
    {
        // A separate generator fed the mix's carrier, curve and length, stepped from frame 0 so
        // that its phase runs in step with the tone inside the mix.
        CToneGenerator tone;
        tone.m_sound.carrierHz = params.sound.carrierHz;
        tone.m_pCurve = params.curve;
        tone.m_nTotalFrames = params.totalFrames;
        tone.Start();
        // Starts positive, so a zero at frame 0 is never taken for a restart.
        double previous = 1.0;
        for (uint32_t n = 0;; ++n) {
            double left = 0.0;
            double right = 0.0;
            tone.NextFrame(&left, &right);
            // A restart counts only from `from` on, and only where the sample is exactly 0
            // straight after a negative one.
            if (n >= from && previous < 0.0 && right == 0.0)
                return n;
            previous = right;
        }
    }

    // Reads the cursor to the mix's end in uneven pieces.
    static Frames ReadToEnd(MixCursor& cursor)
    {
        Frames out;
        // 1234 frames per read, so reads end at frame counts unrelated to the cursor's blocks; the
        // loop stops on the first Read that returns 0.
        Frame piece[1234];
        while (const uint32_t n = cursor.Read(piece, 1234))
            out.insert(out.end(), piece, piece + n);
        return out;
    }

    static void ExpectSame(const Frames& actual, const Frames& whole, uint32_t from)
    {
        // The cursor must yield the whole tail from `from`, no frame more or fewer.
        ASSERT_EQ(actual.size(), whole.size() - from);
        for (size_t k = 0; k < actual.size(); ++k) {
            ASSERT_EQ(actual[k].left, whole[from + k].left) << "frame " << from + k;
            ASSERT_EQ(actual[k].right, whole[from + k].right) << "frame " << from + k;
        }
    }

    fixture::TempDir dir;
    CBeatCurve curve;
    std::vector<PlaylistEntry> playlist;
    std::vector<EntrySpan> spans;
    MixParams params;
};

TEST_F(PlacedMixTest, TheCursorPlaysTheFramesOfTheWholeMixFromAnyFrame)
{
    const Frames whole = WholeMix(params);
    ASSERT_EQ(whole.size(), params.totalFrames);
    // A cross-fade must exist, or the cross-fade cases below would fall elsewhere.
    ASSERT_NE(spans[0].crossStart, EntrySpan::kNoCrossfade);
    // Searches from 30000 frames into entry 1, so the re-tune cases land inside that entry.
    const uint32_t retune = RetuneAfter(EntryStart(1) + 30000);
    const struct
    {
        const char* name;
        uint32_t frame;
    } cases[] = {
        {"the start", 0},
        {"inside a cross-fade", spans[0].crossStart + 1234},
        {"a window past a cross-fade's start", spans[0].crossStart + 30000},
        {"the first frame of a cross-fade", EntryStart(1) + spans[1].crossStart},
        {"the first frame of an entry handed over", EntryStart(1)},
        {"inside a lower-rate entry, a window past an odd frame", EntryStart(2) + 22050 + 4003},
        {"just after a re-tune of the right channel", retune + 1},
        {"on the re-tune", retune},
        {"inside the decoded entry, a window past its start", EntryStart(3) + 40000},
        {"the last frame", params.totalFrames - 1},
        {"the end", params.totalFrames},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MixCursor cursor;
        ASSERT_TRUE(cursor.Place(params, c.frame));
        // The position matches the placed frame before any read and reaches totalFrames once the
        // reads stop.
        EXPECT_EQ(cursor.Position(), c.frame);
        ExpectSame(ReadToEnd(cursor), whole, c.frame);
        EXPECT_EQ(cursor.Position(), params.totalFrames);
    }
}

// An excerpt is the very frames of the whole mix, on one thread and in parts, its header
// sized for it and its cues counted from its first frame.
TEST_F(PlacedMixTest, AnExcerptWritesTheFramesOfTheWholeMixBetweenItsEnds)
{
    const Frames whole = WholeMix(params);
    const uint32_t total = params.totalFrames;
    const struct
    {
        const char* name;
        uint32_t from;
        uint32_t to; // 0: the end
    } cases[] = {
        {"from inside a cross-fade into a lower-rate entry", spans[0].crossStart + 5,
         EntryStart(2)},
        {"across an entry handed over, to the end", EntryStart(1) - 100, 0},
        {"inside the decoded entry", EntryStart(3) + 30001, EntryStart(3) + 30001 + 20000},
        {"a window past a cross-fade's start", spans[1].crossStart + EntryStart(1) + 30000, 0},
        {"the start only", 0, 1},
        {"the last frame", total - 1, total},
        {"longer than a chunk of a run in parts", 12345, total - 6789},
    };
    for (const auto& c : cases)
        for (const int jobs : {1, 3}) {
            SCOPED_TRACE(std::string(c.name) + ", jobs " + std::to_string(jobs));
            MixParams excerpt = params;
            excerpt.outputPath = dir.Path("excerpt.wav");
            excerpt.fromFrame = c.from;
            excerpt.toFrame = c.to;
            excerpt.jobs = jobs;
            // Entry marks are switched on, so the cues are written along with the frames.
            excerpt.markEntries = true;
            fixture::RecordingHost host;
            CRenderRun run(host);
            run.SetParams(excerpt);
            run.RunMix();
            EXPECT_EQ(host.completions, 1);
            const uint32_t to = c.to == 0 ? total : c.to;
            const fixture::Bytes bytes = fixture::ReadBytes(excerpt.outputPath);
            // Only a lower bound on the size: the check allows bytes after the data, and only the
            // first 44 + 4·(to − from) bytes are turned into frames.
            ASSERT_GE(bytes.size(), 44u + 4u * (to - c.from));
            // The 32-bit data size at offset 40 of the 44-byte WAV header must count the excerpt's
            // frames alone, 4 bytes each.
            EXPECT_EQ(fixture::GetU32(bytes, 40), 4u * (to - c.from));
            Frames frames =
                FramesOf(fixture::Bytes(bytes.begin(), bytes.begin() + 44 + 4 * (to - c.from)));
            for (uint32_t k = 0; k < frames.size(); ++k)
                ASSERT_TRUE(Same(frames[k], whole[c.from + k])) << "frame " << c.from + k;
        }
}

TEST(ExcerptCues, TheEntryHeardAtTheFirstFrameIsMarkedThereAndTheRestShifted)
{
    const std::vector<CuePoint> cues = {{0, "a"}, {100, "b"}, {250, "c"}, {400, "d"}};
    const auto text = [](const std::vector<CuePoint>& points) {
        std::string out;
        for (const CuePoint& p : points)
            out += std::to_string(p.frame) + p.label + " ";
        return out;
    };
    EXPECT_EQ(text(ExcerptCues(cues, 0, 1000)), "0a 100b 250c 400d ");
    // From 100 to 400: b at 100 becomes 0 and c at 250 becomes 150; d at 400 sits on the end and
    // is dropped.
    EXPECT_EQ(text(ExcerptCues(cues, 100, 400)), "0b 150c ");
    // Starting at 120, inside b, b is still marked at 0 and c at 250 falls on the end.
    EXPECT_EQ(text(ExcerptCues(cues, 120, 250)), "0b ");
    EXPECT_EQ(text(ExcerptCues(cues, 401, 402)), "0d ");
    EXPECT_EQ(text(ExcerptCues({}, 10, 20)), "");
}

TEST_F(PlacedMixTest, RetunedSettingsPlayAsTheirOwnMixFromTheFirstFrameNotRendered)
{
    const Frames before = WholeMix(params);
    CBeatCurve flat;
    flat.SetConstant(0.5);
    MixParams changed = params;
    changed.curve = &flat;
    changed.sound.carrierHz = 190;
    changed.sound.mediumTone = false;
    changed.sound.dynamics = 90;
    changed.sound.minVolume = 40;
    changed.sound.form = ToneForm::Monaural;
    changed.sound.noise = NoiseColor::Pink;
    changed.sound.noiseLevel = 50;
    const Frames after = WholeMix(changed);

    // Placed 5000 frames before entry 1; after the 3000-frame read the cursor sits at
    // EntryStart(1) − 2000, the first frame `rest` will hold.
    MixCursor cursor;
    ASSERT_TRUE(cursor.Place(params, EntryStart(1) - 5000));
    Frame piece[3000];
    ASSERT_EQ(cursor.Read(piece, 3000), 3000u);
    ASSERT_TRUE(cursor.PlaysSameMusic(changed));
    // Frames the cursor has already rendered past its position keep the old settings; from this
    // frame on it must play the changed mix.
    const uint32_t from = cursor.RenderedTo();
    // Within the frames one block renders ahead.
    EXPECT_LE(from - cursor.Position(), MixCursor::kBlockFrames);
    cursor.Retune(changed);
    const Frames rest = ReadToEnd(cursor);
    const uint32_t first = EntryStart(1) - 2000;
    for (uint32_t n = first; n < from; ++n)
        ASSERT_TRUE(Same(rest[n - first], before[n])) << "frame " << n;
    for (uint32_t n = from; n < params.totalFrames; ++n)
        ASSERT_TRUE(Same(rest[n - first], after[n])) << "frame " << n;

    MixParams longer = params;
    longer.fadeSeconds = 0;
    // A different fade moves where entries are heard, so the cursor must report the music as
    // changed.
    EXPECT_FALSE(cursor.PlaysSameMusic(longer));
}

TEST_F(PlacedMixTest, AnEntryThatCannotBeOpenedIsNamedWithItsReason)
{
    std::filesystem::remove(playlist[2].path);
    MixCursor cursor;
    EXPECT_TRUE(cursor.Place(params, 0));
    Frames out = ReadToEnd(cursor);
    // With entry 2's file gone the frames stop where entry 2 would first be heard, at the start of
    // entry 1's cross-fade into it.
    EXPECT_EQ(out.size(), EntryStart(1) + spans[1].crossStart);
    EXPECT_EQ(cursor.GetFailedEntry(), 2);
    EXPECT_EQ(cursor.GetFailure().error, SourceError::NotFound);

    // Placing inside the missing entry fails outright, and a Read after that gives nothing.
    EXPECT_FALSE(cursor.Place(params, EntryStart(2) + 10));
    EXPECT_EQ(cursor.GetFailedEntry(), 2);
    EXPECT_EQ(cursor.Read(out.data(), 1), 0u);
}

// Takes what the feed renders until count frames are taken or the mix ends.
Frames Take(MixFeed& feed, size_t count)
{
    Frames out;
    Frame piece[777];
    // A deadline of 60 s, so a feed that stops producing ends the loop with too few frames instead
    // of hanging the test.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (out.size() < count && !feed.AtEnd() && std::chrono::steady_clock::now() < giveUp) {
        const auto want = static_cast<uint32_t>(std::min<size_t>(777, count - out.size()));
        const uint32_t n = feed.Read(piece, want);
        out.insert(out.end(), piece, piece + n);
        // The feed can return 0 before its end while frames are not ready yet, so the loop sleeps
        // 1 ms and asks again.
        if (n == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return out;
}

TEST_F(PlacedMixTest, TheFeedPlaysTheWholeMixsFramesFromWhereItStarts)
{
    const Frames whole = WholeMix(params);
    const std::vector<CurvePoint> points = CurvePointsOf(curve);
    MixFeed feed;
    for (const uint32_t from : {0u, spans[0].crossStart + 30000, EntryStart(3) + 1})
        for (const bool restart : {false, true}) {
            SCOPED_TRACE(std::to_string(from) + (restart ? " playing" : ""));
            // Played afresh while it plays, or after a stop.
            if (!restart)
                feed.Stop();
            feed.Play(params, points, from);
            EXPECT_EQ(feed.Position(), from);
            ExpectSame(Take(feed, whole.size()), whole, from);
            EXPECT_TRUE(feed.AtEnd());
            SourceFailure failure;
            int entry = 0;
            // A full read of intact entries reports no failure.
            EXPECT_FALSE(feed.Failed(failure, entry));
        }
}

// New settings are heard within kLatencyFrames, from one frame on exactly as their own mix
// has it; new music plays from the next frame taken.
TEST_F(PlacedMixTest, TheFeedPlaysAChangeWithinItsLatency)
{
    const Frames before = WholeMix(params);
    CBeatCurve flat;
    flat.SetConstant(0.5);
    MixParams retuned = params;
    retuned.sound.carrierHz = 180;
    retuned.sound.highTone = false;
    retuned.sound.dynamics = 0;
    retuned.curve = &flat;
    const Frames after = WholeMix(retuned);

    MixFeed feed;
    const uint32_t start = EntryStart(1) - 30000;
    feed.Play(params, CurvePointsOf(curve), start);
    Frames played = Take(feed, 20000);
    const uint32_t changedAt = start + 20000;
    feed.Change(retuned, CurvePointsOf(flat));
    const Frames rest = Take(feed, before.size());
    played.insert(played.end(), rest.begin(), rest.end());
    ASSERT_EQ(played.size(), before.size() - start);
    // Finds the first frame that differs from the old mix; it must come at or after the frame
    // where Change was called, and no later than kLatencyFrames past it.
    uint32_t heard = start;
    while (heard < before.size() && Same(played[heard - start], before[heard]))
        ++heard;
    EXPECT_GE(heard, changedAt);
    EXPECT_LE(heard, changedAt + MixFeed::kLatencyFrames);
    // From that first differing frame on, every frame must equal the retuned mix's own.
    for (uint32_t n = heard; n < after.size(); ++n)
        ASSERT_TRUE(Same(played[n - start], after[n])) << "frame " << n;

    MixParams noFade = params;
    noFade.fadeSeconds = 0;
    noFade.totalFrames = static_cast<uint32_t>(TotalMixFrames(playlist, noFade.fadeSeconds));
    const Frames other = WholeMix(noFade);
    feed.Play(params, CurvePointsOf(curve), 1000);
    Take(feed, 5000);
    feed.Change(noFade, CurvePointsOf(curve));
    // A change of music takes effect at once: the position stays at 1000 + 5000 and the following
    // frames are the no-fade mix's from 6000.
    EXPECT_EQ(feed.Position(), 6000u);
    ExpectSame(Take(feed, other.size()), other, 6000);

    // A music beat is laid on the music as it is read: switched on, it is heard from the next
    // frame taken, as its own mix has it.
    for (const MusicBeat beat : {MusicBeat::Pulse, MusicBeat::Swell}) {
        SCOPED_TRACE(MusicBeatName(beat));
        MixParams beating = params;
        beating.sound.musicBeat = beat;
        const Frames heard = WholeMix(beating);
        // The beat must change the mix, or comparing against it would prove nothing.
        ASSERT_FALSE(std::equal(heard.begin(), heard.end(), before.begin(), Same));
        feed.Play(params, CurvePointsOf(curve), 1000);
        Take(feed, 5000);
        feed.Change(beating, CurvePointsOf(curve));
        EXPECT_EQ(feed.Position(), 6000u);
        ExpectSame(Take(feed, heard.size()), heard, 6000);
    }
}

TEST_F(PlacedMixTest, TheFeedEndsAtAnEntryItCannotReadAndSaysWhy)
{
    std::filesystem::remove(playlist[1].path);
    MixFeed feed;
    feed.Play(params, CurvePointsOf(curve), 100);
    const Frames played = Take(feed, params.totalFrames);
    // With entry 1 missing, playing from frame 100 stops where entry 1 would first be heard, at
    // entry 0's cross-fade start, which gives crossStart − 100 frames.
    EXPECT_EQ(played.size(), spans[0].crossStart - 100);
    EXPECT_TRUE(feed.AtEnd());
    SourceFailure failure;
    int entry = 0;
    ASSERT_TRUE(feed.Failed(failure, entry));
    EXPECT_EQ(entry, 1);
    EXPECT_EQ(failure.error, SourceError::NotFound);
}

} // namespace
