/*
 * Checks that reading a planned playlist of three WAV files gives the same frames whether it
 * starts at the beginning or is placed at any later frame. The fixture writes the files into a
 * temporary directory, reads them as entries and plans their spans with a one-second cross-fade.
 * ReadFrom places a MixMusic, then alternates Read and BeginNext until AtEnd, recording where each
 * block began in mix frames. The other test removes or shortens files to show how a failed entry
 * is reported or silenced.
 */
#include "engine/sound/MixMusic.h"
#include "engine/model/MixPlan.h"
#include "engine/model/PlaylistEntry.h"
#include "engine/sound/Crossfade.h"
#include "engine/sound/LevelFollower.h"
#include "support/MixModel.h"
#include "support/WavFixture.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using model::Frames;

constexpr uint32_t kRate = 44100;

// Compares sizes first, so std::equal never reads past the end of b.
bool Same(const Frames& a, const Frames& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](Frame x, Frame y) {
               return x.left == y.left && x.right == y.right;
           });
}

// Three entries cross-faded over one second, the middle one shorter than two fades.
class MixMusicTest : public ::testing::Test
{
protected:
    MixMusicTest()
    {
        music = {model::Pattern(3 * kRate + 777, 1), model::Pattern(kRate + kRate / 2, 2),
                 model::Pattern(2 * kRate + 11, 3)};
        for (size_t i = 0; i < music.size(); ++i) {
            PlaylistEntry entry;
            const std::string path = dir.Write(std::string(1, static_cast<char>('a' + i)) + ".wav",
                                               model::WavOf(music[i]));
            EXPECT_EQ(ReadEntry(path, entry).error, SourceError::None);
            entries.push_back(entry);
        }
        std::vector<uint32_t> lengths;
        for (const PlaylistEntry& entry : entries)
            lengths.push_back(entry.frames);
        spans = MixPlan::Plan(lengths, kFade);
    }

    // The music from `frame` (less the lead Place takes) to the end, and the output frames
    // where each read began.
    Frames ReadFrom(uint32_t frame, uint32_t lead, std::set<uint32_t>* starts = nullptr,
                    MixMusic::Options options = {})
    {
        MixMusic mix;
        Frames out;
        // If Place fails, the failure is kept and the output is empty.
        if (!mix.Place(entries, kFade, frame, lead, options)) {
            failure = mix.Failure();
            return out;
        }
        Frame block[10000];
        // Reading begins Lead() frames before the requested frame, so positions are counted from
        // there in whole-mix frames.
        uint32_t at = frame - mix.Lead();
        while (!mix.AtEnd()) {
            if (mix.PartDone()) {
                // Each finished part needs BeginNext before the next Read; if it fails, the loop
                // stops and the failure is read below.
                if (!mix.BeginNext())
                    break;
                continue;
            }
            const uint32_t n = mix.Read(block, 10000);
            // A read of zero frames ends the loop, so a stalled source cannot spin forever.
            if (n == 0)
                break;
            if (starts != nullptr)
                starts->insert(at);
            out.insert(out.end(), block, block + n);
            at += n;
        }
        failure = mix.Failure();
        return out;
    }

    // Fade length passed to both Place and MixPlan::Plan; the tests treat it as kRate frames.
    static constexpr int kFade = 1;
    fixture::TempDir dir;
    std::vector<Frames> music;
    std::vector<PlaylistEntry> entries;
    std::vector<EntrySpan> spans;
    MusicFailure failure;
};

TEST_F(MixMusicTest, ReadsInBlocksEndingAtEachJointTheSameFromAnyFrame)
{
    std::set<uint32_t> starts;
    const Frames whole = ReadFrom(0, 0, &starts);
    ASSERT_FALSE(failure.Failed());
    ASSERT_EQ(whole.size(), MixPlan::TotalFrames(spans));
    // Every joint starts a read: each own part, and each cross-fade.
    uint32_t start = 0;
    for (const EntrySpan& span : spans) {
        EXPECT_TRUE(starts.count(start)) << start;
        if (span.crossStart != EntrySpan::kNoCrossfade) {
            EXPECT_TRUE(starts.count(start + span.crossStart)) << start + span.crossStart;
        }
        start += span.ownFrames;
    }
    // Inside the first cross-fade: a's frame mixed with b's first ones.
    const uint32_t cross = spans[0].crossStart;
    // The first, an early and the last frame of the kRate-frame fade, with k as the position
    // within it.
    for (const uint32_t k : {0u, 10u, kRate - 1})
        EXPECT_EQ(whole[cross + k].left,
                  CrossfadeFrame(music[0][cross + k], music[1][k], k, kRate).left);

    const uint32_t second = spans[0].ownFrames;
    // Start frames just after the beginning, just before and inside the first fade, at and after
    // the second entry's own start, and inside the third entry.
    for (const uint32_t frame :
         {1u, cross - 1, cross + 5, second, second + 3, second + spans[1].ownFrames + 17}) {
        SCOPED_TRACE(frame);
        MixMusic mix;
        ASSERT_TRUE(mix.Place(entries, kFade, frame, LevelFollower::kSlots));
        // Lead() gives the lead actually taken, so the expected slice starts where the read really
        // began.
        const uint32_t from = frame - mix.Lead();
        EXPECT_TRUE(Same(ReadFrom(frame, LevelFollower::kSlots),
                         Frames(whole.begin() + from, whole.end())));
    }
}

TEST_F(MixMusicTest, AFailureNamesItsEntryOrIsSilenceWhenAsked)
{
    // Entry b can no longer be opened.
    std::filesystem::remove(entries[1].path);
    const Frames before = ReadFrom(0, 0);
    EXPECT_EQ(failure.entry, 1);
    EXPECT_TRUE(failure.opening);
    EXPECT_EQ(failure.failure.error, SourceError::NotFound);
    // The cross-fade into the missing entry would have started here.
    EXPECT_EQ(before.size(), spans[0].crossStart);

    MixMusic::Options silence;
    silence.silenceFailures = true;
    const Frames silent = ReadFrom(0, 0, nullptr, silence);
    EXPECT_EQ(failure.entry, 1);
    ASSERT_EQ(silent.size(), MixPlan::TotalFrames(spans));
    // This frame lies in b's own part, which is silenced instead of read.
    EXPECT_EQ(silent[spans[0].ownFrames + 100].left, 0);

    // Shorter than when it joined the playlist.
    dir.Write("c.wav", model::WavOf(model::Pattern(kRate, 3)));
    // b is restored so that only c, now kRate frames instead of 2 * kRate + 11, can fail.
    dir.Write("b.wav", model::WavOf(music[1]));
    // Reading from c's start fails before any frame is produced.
    EXPECT_TRUE(ReadFrom(spans[0].ownFrames + spans[1].ownFrames, 0).empty());
    EXPECT_EQ(failure.entry, 2);
    EXPECT_EQ(failure.failure.error, SourceError::Changed);
}

} // namespace
