/*
 * Checks MixPlan::Plan, which turns entry lengths in frames and a fade in seconds into one span
 * per entry. Each span gives the frames the entry plays on its own, whether the entry before
 * cross-faded into it, and where in its own part its cross-fade into the next entry begins.
 * TotalFrames of those spans is compared with a whole-seconds reference over every short mix of
 * chosen lengths. It is also compared with the entries' frames less one fade per cross-fading
 * joint, over lengths near a second's edges.
 */
#include "engine/model/MixPlan.h"
#include "engine/model/MixSettings.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kRate = 44100;
constexpr uint32_t kNone = EntrySpan::kNoCrossfade;

TEST(MixPlan, LaysOutJointsEntryByEntry)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> frames;
        int fade;
        std::vector<EntrySpan> spans;
    };
    // Each expected span is {ownFrames, handedOver, crossStart}. For 3, 3, 3 s with a 2 s fade,
    // the first joint cross-fades at 1 s, leaving the middle entry only 1 s of its own, too short
    // to cross-fade into the last.
    const Case cases[] = {
        {"cross-fade, then the next entry's own part",
         {30 * kRate, 40 * kRate},
         10,
         {{30 * kRate, false, 20 * kRate}, {30 * kRate, true, kNone}}},
        {"first entry shorter than the fade",
         {kRate, 3 * kRate},
         2,
         {{kRate, false, kNone}, {3 * kRate, false, kNone}}},
        {"next entry shorter than the fade",
         {3 * kRate, kRate},
         2,
         {{3 * kRate, false, kNone}, {kRate, false, kNone}}},
        {"own part left shorter than the fade by the cross-fade before",
         {3 * kRate, 3 * kRate, 3 * kRate},
         2,
         {{3 * kRate, false, kRate}, {kRate, true, kNone}, {3 * kRate, false, kNone}}},
        {"fade 0, whole seconds: one after the other",
         {2 * kRate, 2 * kRate},
         0,
         {{2 * kRate, false, kNone}, {2 * kRate, false, kNone}}},
        {"fade 0 with a fraction of a second: one after the other, every frame",
         {2 * kRate + 100, 2 * kRate},
         0,
         {{2 * kRate + 100, false, kNone}, {2 * kRate, false, kNone}}},
        {"with fractions: the cross-fade lasts the fade, to the entry's last frame",
         {kRate * 5 / 2, 2 * kRate + 7},
         1,
         {{kRate * 5 / 2, false, kRate * 3 / 2}, {kRate + 7, true, kNone}}},
        {"own part and next entry exactly the fade: still cross-fades",
         {2 * kRate, 2 * kRate, kRate},
         1,
         {{2 * kRate, false, kRate}, {kRate, true, 0}, {0, true, kNone}}},
        {"next entry one frame shorter than the fade",
         {2 * kRate + 3, kRate - 1},
         1,
         {{2 * kRate + 3, false, kNone}, {kRate - 1, false, kNone}}},
        {"an empty entry", {0, kRate}, 0, {{0, false, kNone}, {kRate, false, kNone}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<EntrySpan> spans = MixPlan::Plan(c.frames, c.fade);
        ASSERT_EQ(spans.size(), c.spans.size());
        for (size_t i = 0; i < spans.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(spans[i].ownFrames, c.spans[i].ownFrames);
            EXPECT_EQ(spans[i].handedOver, c.spans[i].handedOver);
            EXPECT_EQ(spans[i].crossStart, c.spans[i].crossStart);
        }
    }
}

// The count in whole seconds mixes of whole-second entries have always had: a joint subtracts
// the fade only when the own part before it and the entry after it both last the fade.
int64_t WholeSecondsTotal(const std::vector<int>& seconds, int fade)
{
    int64_t total = 0;
    bool crossFadedInto = false;
    for (size_t i = 0; i < seconds.size(); ++i) {
        // An entry that was cross-faded into loses the fade from its own part. For 3, 3, 3 with
        // fade 2 the total is 3 + 1 + 3 = 7, since the middle own part of 1 is under the fade.
        const int64_t own = crossFadedInto ? seconds[i] - fade : seconds[i];
        total += own;
        // This is decided for the next entry: there is no joint after the last entry, and none at
        // fade 0.
        crossFadedInto =
            fade > 0 && i + 1 < seconds.size() && own >= fade && seconds[i + 1] >= fade;
    }
    return total;
}

TEST(MixPlan, OutputFramesAreTheTotalLengthForEveryMixOfWholeSeconds)
{
    // The lengths include zero and values around the fade's upper bound (19, 20, 21), so each
    // joint rule meets both sides of its limit.
    const std::vector<int> lengths = {0, 1, 2, 3, 5, 10, 19, 20, 21, 45};
    for (int fade = 0; fade <= 20; ++fade) {
        for (int count = 1; count <= 3; ++count) {
            // pick holds one index into lengths per entry and counts through every combination
            // like an odometer, with count digits in base lengths.size().
            std::vector<size_t> pick(static_cast<size_t>(count), 0);
            while (true) {
                std::vector<int> seconds;
                std::vector<uint32_t> frames;
                for (const size_t k : pick) {
                    seconds.push_back(lengths[k]);
                    frames.push_back(static_cast<uint32_t>(lengths[k]) * kRate);
                }
                ASSERT_EQ(MixPlan::TotalFrames(MixPlan::Plan(frames, fade)),
                          static_cast<uint64_t>(WholeSecondsTotal(seconds, fade)) * kRate)
                    << "fade " << fade << " first " << seconds[0] << " entries " << count;
                size_t at = 0;
                // Bump the lowest digit, carrying into the next one while a digit wraps to 0; once
                // every digit has wrapped, all combinations are done.
                while (at < pick.size() && ++pick[at] == lengths.size())
                    pick[at++] = 0;
                if (at == pick.size())
                    break;
            }
        }
    }
}

// Every frame of every entry goes out: the total is the entries' frames less one fade per
// joint that cross-fades, and a cross-fade always lasts exactly the fade.
TEST(MixPlan, EveryFrameOfEveryEntryIsHeard)
{
    // The lengths are zero, a single frame and frame counts on each side of one second. At fades
    // of 1 and 2 s, both the own part and the next entry then fall just under, at and over the
    // fade.
    const std::vector<uint32_t> lengths = {
        0, 1, kRate - 1, kRate, kRate + 1, 3 * kRate / 2, 2 * kRate + 777, 5 * kRate + 3};
    for (const int fade : {0, 1, 2}) {
        const uint32_t fadeFrames = static_cast<uint32_t>(fade) * kRate;
        for (size_t a = 0; a < lengths.size(); ++a)
            for (size_t b = 0; b < lengths.size(); ++b)
                for (size_t c = 0; c < lengths.size(); ++c) {
                    const std::vector<uint32_t> frames = {lengths[a], lengths[b], lengths[c]};
                    const std::vector<EntrySpan> spans = MixPlan::Plan(frames, fade);
                    uint64_t sum = 0;
                    for (const uint32_t f : frames)
                        sum += f;
                    uint64_t joints = 0;
                    bool handedOver = false;
                    for (size_t i = 0; i < spans.size(); ++i) {
                        // handedOver is only set once this entry's frames reached fadeFrames, so
                        // the subtraction cannot wrap.
                        const uint32_t own = frames[i] - (handedOver ? fadeFrames : 0);
                        EXPECT_EQ(spans[i].ownFrames, own);
                        EXPECT_EQ(spans[i].handedOver, handedOver);
                        handedOver = fade > 0 && i + 1 < spans.size() && own >= fadeFrames &&
                                     frames[i + 1] >= fadeFrames;
                        if (!handedOver) {
                            EXPECT_EQ(spans[i].crossStart, kNone);
                            continue;
                        }
                        ++joints;
                        // The cross-fade starts one fade before the own part's end, so it always
                        // lasts exactly the fade and ends on the entry's last frame.
                        EXPECT_EQ(own - spans[i].crossStart, fadeFrames);
                    }
                    EXPECT_EQ(MixPlan::TotalFrames(spans), sum - joints * fadeFrames)
                        << "fade " << fade << " " << ::testing::PrintToString(frames);
                }
    }
}

} // namespace
