#include "engine/measure/MusicEnvelope.h"
#include "engine/model/EntryTimeline.h"
#include "engine/model/MixSettings.h"
#include "engine/sound/LevelFollower.h"
#include "support/EncodeAudio.h"
#include "support/WavFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <stop_token>
#include <thread>

namespace {

constexpr int kRate = 44100;

// Music of one constant frame, so that every frame of the mix can be told by hand.
std::vector<int> ConstantSamples(int frames, int left, int right)
{
    std::vector<int> samples;
    for (int k = 0; k < frames; ++k) {
        samples.push_back(left);
        samples.push_back(right);
    }
    return samples;
}

PlaylistEntry Entry(const std::string& path)
{
    PlaylistEntry entry;
    EXPECT_EQ(ReadEntry(path, entry).error, SourceError::None) << path;
    return entry;
}

// One frame of a cross-fade, sample by sample: a weighted by 1 - x, b by x, via full scale 1.
Frame Mixed(Frame a, Frame b, double x)
{
    const auto mix = [x](int16_t p, int16_t q) {
        return static_cast<int16_t>(
            static_cast<int>(((1.0 - x) * (p / 32767.0) + (q / 32767.0) * x) * 32767.0));
    };
    return {mix(a.left, b.left), mix(a.right, b.right)};
}

// Three entries with a fade of 1 s: a WAV of 3 s and 1000 frames, a WAV of 4 s and a FLAC
// of 2 s, each one constant frame.
class MusicEnvelopeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        entries.push_back(Entry(
            dir.Write("a.wav", fixture::BuildWav(2, kRate, 16,
                                                 ConstantSamples(3 * kRate + 1000, 1000, -1000)))));
        entries.push_back(Entry(dir.Write(
            "b.wav", fixture::BuildWav(2, kRate, 16, ConstantSamples(4 * kRate, 3000, 2000)))));
        const std::string flac = dir.Path("c.flac");
        std::vector<double> c;
        for (int s : ConstantSamples(2 * kRate, 8192, -8192))
            c.push_back(s / 32768.0);
        ASSERT_EQ(fixture::EncodeAudio(flac, {"flac", "flac"}, c), "");
        entries.push_back(Entry(flac));
    }

    // What the follower takes at each output frame, told by hand: a, then a into b over a's
    // last second; b alone from a's end (its own part: the 3 s after its first second); b into
    // c over b's last second; c's last second to the total, 7 s and 1000 frames.
    static std::vector<int> ExpectedLevels(int columns)
    {
        const Frame a{1000, -1000}, b{3000, 2000}, c{8192, -8192};
        constexpr uint64_t aEnd = 3 * kRate + 1000, bEnd = aEnd + 3 * kRate, total = bEnd + kRate;
        const auto share = [](uint64_t from, uint64_t f) {
            return std::min(1.0, static_cast<double>(f - from) / kRate);
        };
        LevelFollower level;
        std::vector<int> levels;
        uint64_t next = 0;
        uint64_t partStart = 0;
        int held = 0; // the level at the part's last step
        for (uint64_t f = 0; f < total; ++f) {
            if (f == 0 || f == aEnd || f == bEnd) {
                level.Reset();
                partStart = f;
            }
            Frame music;
            if (f < aEnd - kRate)
                music = a;
            else if (f < aEnd)
                music = Mixed(a, b, share(aEnd - kRate, f));
            else if (f < bEnd - kRate)
                music = b;
            else if (f < bEnd)
                music = Mixed(b, c, share(bEnd - kRate, f));
            else
                music = c;
            level.Push(music);
            if ((f - partStart) % kEnvelopeStep == 0)
                held = level.GetLevel();
            while (next < static_cast<uint64_t>(columns) && next * total / columns == f) {
                levels.push_back(held);
                ++next;
            }
        }
        return levels;
    }

    fixture::TempDir dir;
    std::vector<PlaylistEntry> entries;
};

TEST_F(MusicEnvelopeTest, FollowsTheLevelOfTheMixedMusicAtEveryColumn)
{
    ASSERT_EQ(TotalMixFrames(entries, 1), 7u * kRate + 1000);
    for (int columns : {1, 700, 1009}) {
        SCOPED_TRACE(columns);
        const std::optional<std::vector<int>> envelope = MusicEnvelope(entries, 1, columns);
        ASSERT_TRUE(envelope.has_value());
        EXPECT_EQ(*envelope, ExpectedLevels(columns));
    }
    // At 100 columns a column is 3097 frames: the level of a's frames once half a second of
    // them filled the ring, and of the follower started afresh at b's own part (at the step
    // of b's part where the column's frame lies).
    const std::vector<int> envelope = *MusicEnvelope(entries, 1, 100);
    EXPECT_EQ(envelope[0], 1000 / LevelFollower::kSlots);
    EXPECT_EQ(envelope[10], 1000);
    const int inB = 44 * 3097 - (3 * kRate + 1000);
    EXPECT_EQ(envelope[44], 3000 * (inB - inB % kEnvelopeStep + 1) / LevelFollower::kSlots);
    EXPECT_EQ(envelope[60], 3000);
    EXPECT_EQ(envelope[99], 8192);
}

// With a cache, a change of the fade or the playlist reads only what it must: a part cut anew
// is worked out from its file's levels, and only its cross-fade into the next entry is read
// again; the columns are always those worked out afresh without a cache.
TEST_F(MusicEnvelopeTest, ACacheReadsOnlyWhatChangedAndGivesTheSameColumns)
{
    // Half a second: too short to be cross-faded into or out of at a fade of 1 s.
    const PlaylistEntry brief = Entry(
        dir.Write("s.wav", fixture::BuildWav(2, kRate, 16, ConstantSamples(kRate / 2, 500, 500))));
    // At half the rate, interpolated: after a cross-fade into it, it is read anew.
    std::vector<int> ramp;
    for (int k = 0; k < 3 * kRate / 2; ++k) {
        ramp.push_back(k % 20000 - 10000);
        ramp.push_back(-(k % 7000));
    }
    const PlaylistEntry halfRate =
        Entry(dir.Write("h.wav", fixture::BuildWav(2, kRate / 2, 16, ramp)));
    EnvelopeCache cache;
    const auto expectSame = [&](const std::vector<PlaylistEntry>& playlist, int fade,
                                uint64_t reads) {
        for (const int columns : {700, 1009}) {
            SCOPED_TRACE(columns);
            const std::optional<std::vector<int>> cached =
                MusicEnvelope(playlist, fade, columns, {}, &cache);
            ASSERT_TRUE(cached.has_value());
            EXPECT_EQ(*cached, *MusicEnvelope(playlist, fade, columns));
        }
        EXPECT_EQ(cache.GetReads(), reads);
    };
    std::vector<PlaylistEntry> playlist = {entries[0], entries[1], brief};
    expectSame(playlist, 1, 3);
    // a and b are cut anew by the fade: taken from their files' levels, nothing read.
    expectSame(playlist, 0, 3);
    expectSame(playlist, 1, 3);
    // At 2 s the cross-fade of a into b is read again (b is only 4 s: 2 s of it are heard
    // after the cross-fade, from where the file's levels serve).
    expectSame(playlist, 2, 4);
    // One entry added after one that is not cross-faded out of: only its own file.
    playlist.push_back(entries[2]);
    expectSame(playlist, 1, 5);
    // Reordered, the short entry first: b now fades into a, and a into c; both cross-fades
    // are read, the parts after them come from the files' levels.
    std::swap(playlist[0], playlist[2]);
    expectSame(playlist, 1, 7);
    // A file changed since is read again.
    fixture::WriteBytes(brief.path,
                        fixture::BuildWav(2, kRate, 16, ConstantSamples(kRate / 2, 900, 900)));
    expectSame(playlist, 1, 8);
    // A file at a lower rate: cross-faded into, its part is read the plain way; b's cross-fade
    // into it is read; a after it comes from its file's levels.
    playlist = {entries[1], halfRate, entries[0]};
    expectSame(playlist, 1, 10);
    // Not cross-faded into, its whole file is read once for its levels.
    expectSame(playlist, 0, 11);
    expectSame(playlist, 1, 11);
}

// Where the files' levels are known, the first columns come before anything is read, and
// differ from the final ones only inside the cross-fades still to be read.
TEST_F(MusicEnvelopeTest, AChangedFadeShowsAtOnceAndOnlyItsCrossFadesWait)
{
    EnvelopeCache cache;
    constexpr int kColumns = 1009;
    ASSERT_TRUE(MusicEnvelope(entries, 1, kColumns, {}, &cache).has_value());
    const uint64_t reads = cache.GetReads();
    std::optional<std::vector<int>> first;
    uint64_t readsAtFirst = 0;
    const std::optional<std::vector<int>> final =
        MusicEnvelope(entries, 2, kColumns, {}, &cache, [&](const std::vector<int>& columns) {
            first = columns;
            readsAtFirst = cache.GetReads();
        });
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(final.has_value());
    EXPECT_EQ(*final, *MusicEnvelope(entries, 2, kColumns));
    EXPECT_EQ(readsAtFirst, reads);
    const uint64_t total = TotalMixFrames(entries, 2);
    int waiting = 0;
    for (int c = 0; c < kColumns; ++c) {
        const uint64_t at = static_cast<uint64_t>(c) * total / kColumns;
        bool inCrossFade = false;
        for (const EntryPlace& place : PlaceEntries(entries, 2))
            inCrossFade |= place.crossStart != EntryPlace::kNoCrossfade &&
                           at >= place.ownStart + place.crossStart &&
                           at < place.ownStart + place.ownFrames;
        if (!inCrossFade) {
            EXPECT_EQ((*first)[c], (*final)[c]) << c;
        }
        waiting += (*first)[c] != (*final)[c] ? 1 : 0;
    }
    EXPECT_GT(waiting, 0);
    // Nothing left to read: no first columns.
    first.reset();
    MusicEnvelope(entries, 2, kColumns, {}, &cache,
                  [&](const std::vector<int>& columns) { first = columns; });
    EXPECT_FALSE(first.has_value());
}

TEST_F(MusicEnvelopeTest, AnEntryThatCannotBeReadIsSilence)
{
    std::filesystem::remove(entries[1].path);
    const std::vector<int> envelope = *MusicEnvelope(entries, 1, 700);
    const std::vector<int> full = ExpectedLevels(700);
    EXPECT_EQ(envelope[100], full[100]) << "a alone";
    EXPECT_EQ(envelope[400], 0) << "b's own part";
    EXPECT_GT(envelope[540], 0) << "c fading in from silence";
    EXPECT_LT(envelope[540], full[540]);
    EXPECT_EQ(envelope[699], full[699]) << "c alone";
}

TEST_F(MusicEnvelopeTest, StopsWhenAskedAndNeedsColumns)
{
    std::stop_source stop;
    stop.request_stop();
    EXPECT_FALSE(MusicEnvelope(entries, 1, 700, stop.get_token()).has_value());
    EXPECT_EQ(MusicEnvelope(entries, 1, 0), std::vector<int>());

    // Hours of music (silence: the file is not there), stopped from another thread.
    const std::vector<PlaylistEntry> hours = {
        {"/no/such.wav", "long", 20 * 3600, 20u * 3600 * kRate}};
    std::optional<std::vector<int>> stopped = std::vector<int>();
    std::jthread worker(
        [&](std::stop_token token) { stopped = MusicEnvelope(hours, 0, 100, token); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    worker.request_stop();
    worker.join();
    EXPECT_FALSE(stopped.has_value());
    EXPECT_EQ(MusicEnvelope({}, 1, 3), std::vector<int>(3, 0));
}

} // namespace
