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
        {"fade 0 with a fraction of a second: the fraction is the window",
         {2 * kRate + 100, 2 * kRate},
         0,
         {{2 * kRate + 100, false, 2 * kRate}, {2 * kRate, true, kNone}}},
        {"the fraction beyond the last whole second belongs to the window",
         {kRate * 5 / 2, 2 * kRate},
         1,
         {{kRate * 5 / 2, false, kRate}, {kRate, true, kNone}}},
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

TEST(MixPlan, OutputFramesAreTheTotalLengthForEveryMixOfWholeSeconds)
{
    const std::vector<int> lengths = {0, 1, 2, 3, 5, 10, 19, 20, 21, 45};
    for (int fade = 0; fade <= 20; ++fade) {
        for (int count = 1; count <= 3; ++count) {
            std::vector<size_t> pick(static_cast<size_t>(count), 0);
            while (true) {
                std::vector<int> seconds;
                std::vector<uint32_t> frames;
                for (const size_t k : pick) {
                    seconds.push_back(lengths[k]);
                    frames.push_back(static_cast<uint32_t>(lengths[k]) * kRate);
                }
                uint64_t planned = 0;
                for (const EntrySpan& span : MixPlan::Plan(frames, fade))
                    planned += span.ownFrames;
                ASSERT_EQ(planned,
                          uint64_t{static_cast<uint32_t>(TotalLengthSeconds(seconds, fade))} *
                              kRate)
                    << "fade " << fade << " first " << seconds[0] << " entries " << count;
                size_t at = 0;
                while (at < pick.size() && ++pick[at] == lengths.size())
                    pick[at++] = 0;
                if (at == pick.size())
                    break;
            }
        }
    }
}

} // namespace
