/*
 * Checks how entries are laid out on one output run. PlaceEntries gives each entry the frame where
 * it is first heard, where its own part starts and how long it lasts, whether it was handed over,
 * and where its cross-fade into the next entry begins. MakeEntryTimeline and EntryCues must then
 * report the same starts, in seconds and in frames.
 */
#include "engine/model/EntryTimeline.h"
#include "engine/model/MixSettings.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t s = kOutputRate;

PlaylistEntry Entry(const char* title, uint32_t frames)
{
    // The whole-seconds length drops the fraction: 30 * s + 100 frames gives 30, while the frame
    // count keeps every frame.
    return PlaylistEntry{"", title, static_cast<int>(frames / s), frames};
}

TEST(EntryTimeline, PlacesOwnPartsAndCrossfadesAsTheRunPlaysThem)
{
    const std::vector<EntryPlace> places =
        PlaceEntries({Entry("a", 30 * s + 100), Entry("b", 40 * s), Entry("c", 20 * s)}, 10);
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(places[0].ownStart, 0u);
    EXPECT_EQ(places[0].ownFrames, 30 * s + 100);
    EXPECT_FALSE(places[0].handedOver);
    // With a 10 s fade, a's cross-fade begins one fade before its own part ends, at 30 s + 100
    // less 10 s, which is also the frame where b is first heard.
    EXPECT_EQ(places[0].crossStart, 20 * s + 100);
    EXPECT_EQ(places[1].heardFrame, 20 * s + 100);
    EXPECT_EQ(places[1].ownStart, 30 * s + 100);
    // b's own part is what the cross-fade left of it, 40 s less 10 s. Its crossStart of 20 s
    // counts from its own start, so c is first heard at 30 s + 100 plus 20 s.
    EXPECT_EQ(places[1].ownFrames, 30 * s);
    EXPECT_TRUE(places[1].handedOver);
    EXPECT_EQ(places[1].crossStart, 20 * s);
    EXPECT_EQ(places[2].heardFrame, 50 * s + 100);
    EXPECT_EQ(places[2].ownFrames, 10 * s);
    EXPECT_EQ(places[2].crossStart, EntryPlace::kNoCrossfade);
}

// Marks and cross-fade bands in seconds; a band lasts the fade, to the very end of the own part
// before it, fractions of a second included.
TEST(EntryTimeline, StartsAndFadeBandsInSeconds)
{
    struct Case
    {
        const char* what;
        std::vector<PlaylistEntry> entries;
        int fade;
        std::vector<double> starts;
        std::vector<double> fadeEnds; // equal to the start: no band
    };
    // This is 100 frames in seconds, for marks that fall between whole seconds.
    const double hundred = 100.0 / s;
    const Case cases[] = {
        {"cross-fades",
         {Entry("a", 30 * s + 100), Entry("b", 40 * s), Entry("c", 20 * s)},
         10,
         {0, 20 + hundred, 50 + hundred},
         {0, 30 + hundred, 60 + hundred}},
        {"entry shorter than the fade", {Entry("a", s), Entry("b", 3 * s)}, 2, {0, 1}, {0, 1}},
        {"own part left shorter than the fade",
         {Entry("a", 3 * s), Entry("b", 3 * s), Entry("c", 3 * s)},
         2,
         {0, 1, 4},
         {0, 3, 4}},
        {"no fade", {Entry("a", s + 7), Entry("b", s)}, 0, {0, 1 + 7.0 / s}, {0, 1 + 7.0 / s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<EntryTimeline> timeline = MakeEntryTimeline(c.entries, c.fade);
        const std::vector<CuePoint> cues = EntryCues(c.entries, c.fade);
        ASSERT_EQ(timeline.size(), c.starts.size());
        for (size_t i = 0; i < timeline.size(); ++i) {
            EXPECT_DOUBLE_EQ(timeline[i].startSeconds, c.starts[i]) << i;
            EXPECT_DOUBLE_EQ(timeline[i].fadeFromSeconds, c.starts[i]) << i;
            EXPECT_DOUBLE_EQ(timeline[i].fadeToSeconds, c.fadeEnds[i]) << i;
            EXPECT_EQ(timeline[i].HasFade(), c.fadeEnds[i] > c.starts[i]) << i;
            EXPECT_EQ(timeline[i].title, c.entries[i].title);
            EXPECT_EQ(static_cast<double>(cues[i].frame) / s, timeline[i].startSeconds) << i;
        }
    }
}

} // namespace
