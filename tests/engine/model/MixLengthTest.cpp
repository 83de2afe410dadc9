#include "engine/model/MixSettings.h"

#include <climits>

#include <gtest/gtest.h>

namespace {

constexpr uint32_t s = kOutputRate;

std::vector<PlaylistEntry> Entries(const std::vector<uint32_t>& frames)
{
    std::vector<PlaylistEntry> entries;
    for (const uint32_t f : frames)
        entries.push_back({"", "t", static_cast<int>(f / s), f});
    return entries;
}

TEST(MixLength, SubtractsTheFadeOnlyAtJointsThatCrossfade)
{
    struct Case
    {
        std::vector<uint32_t> frames;
        int fade;
        uint64_t total;
    };
    const Case cases[] = {
        {{}, 10, 0},
        {{10 * s}, 5, 10 * s},
        {{30 * s, 40 * s}, 10, 60 * s},
        {{180 * s, 180 * s}, 10, 350 * s},
        {{180 * s, 180 * s}, 0, 360 * s},
        {{s, 3 * s}, 2, 4 * s},                 // the first entry is shorter than the fade
        {{3 * s, s}, 2, 4 * s},                 // the next entry is shorter than the fade
        {{3 * s, 3 * s, 3 * s}, 2, 7 * s},      // the middle one's own part is left too short
        {{4 * s, 4 * s, 4 * s}, 2, 8 * s},      // exactly the fade left: it still cross-fades
        {{5 * s, s / 2, 5 * s}, 3, 21 * s / 2}, // an entry under a second
        {{0, 0}, 0, 0},
        // Fractions of a second: every frame is heard.
        {{s * 7 / 2, s * 7 / 2}, 1, 6 * s},
        {{s * 7 / 2, s * 7 / 2}, 0, 7 * s},
        {{2 * s + 1000, s + 30000, 2 * s}, 0, 5 * s + 31000},
        {{s * 7 / 2, s - 1}, 1, s * 7 / 2 + s - 1}, // one frame short of the fade
        {{3 * s, 2 * s - 1, 3 * s}, 1, 7 * s - 1},  // the own part one frame short of it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TotalMixFrames(Entries(c.frames), c.fade), c.total)
            << ::testing::PrintToString(c.frames) << " fade " << c.fade;
    }
}

TEST(MixLength, LongPlaylistsOfFractionalEntriesKeepEveryEntry)
{
    struct Case
    {
        size_t count;
        uint32_t frames;
        int fade;
        uint64_t total;
    };
    const uint32_t track = 8034579; // 182.19 s
    const Case cases[] = {
        {20, s * 7 / 2, 1, 51 * s},
        {1000, s * 7 / 2, 1, 2501 * s},
        {200, track, 10, 200ull * track - 199ull * 10 * s},
    };
    for (const Case& c : cases) {
        const std::vector<PlaylistEntry> entries =
            Entries(std::vector<uint32_t>(c.count, c.frames));
        EXPECT_EQ(TotalMixFrames(entries, c.fade), c.total) << c.count;
        // The readout drops only the total's last fraction of a second.
        EXPECT_EQ(TotalLengthSeconds(entries, c.fade), static_cast<int>(c.total / s));
    }
}

TEST(MixLength, LongEntriesLoseOneFadePerJoint)
{
    for (int fade = 0; fade <= 20; fade += 5) {
        std::vector<uint32_t> frames;
        uint64_t sum = 0;
        for (uint32_t n = 0; n < 6; ++n) {
            frames.push_back((2 * static_cast<uint32_t>(fade) + 1 + 37 * n) * s + 777 * n);
            sum += frames.back();
            EXPECT_EQ(TotalMixFrames(Entries(frames), fade),
                      sum - uint64_t{n} * static_cast<uint32_t>(fade) * s);
        }
    }
}

TEST(MixLength, TotalNeitherWrapsNorOverflows)
{
    const std::vector<PlaylistEntry> longest = Entries({UINT32_MAX, UINT32_MAX});
    EXPECT_EQ(TotalMixFrames(longest, 0), 2ull * UINT32_MAX);
    EXPECT_EQ(TotalLengthSeconds(longest, 0), static_cast<int>(2ull * UINT32_MAX / s));
}

} // namespace
