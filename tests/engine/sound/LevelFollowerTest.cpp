/*
 * Tests a follower that takes each stereo frame's larger absolute sample as its magnitude and
 * reports the mean of the last kSlots magnitudes, rounded down. The magnitudes are kept in a ring
 * that Reset empties. The tests push known frames and check each level by hand arithmetic.
 */
#include "engine/sound/LevelFollower.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace {

// Pushes the same frame count times, to fill or turn the ring quickly.
void PushMany(LevelFollower& follower, Frame f, int count)
{
    for (int i = 0; i < count; ++i) {
        follower.Push(f);
    }
}

TEST(LevelFollower, MagnitudeIsTheLargerAbsoluteSample)
{
    struct Case
    {
        Frame f;
        int magnitude;
    };
    const Case cases[] = {
        {{-32768, 100}, 32768}, {{100, -32768}, 32768}, {{-200, 150}, 200},
        {{150, -200}, 200},     {{32767, 0}, 32767},    {{0, 0}, 0},
    };
    LevelFollower follower;
    for (const Case& c : cases) {
        follower.Reset();
        // A full ring of one frame makes the mean exactly that frame's magnitude, so no rounding
        // hides it.
        PushMany(follower, c.f, LevelFollower::kSlots);
        EXPECT_EQ(follower.GetLevel(), c.magnitude) << c.f.left << ", " << c.f.right;
    }
}

TEST(LevelFollower, LevelIsTheMeanOverTheLastHalfSecondWithFractionDropped)
{
    LevelFollower follower;
    EXPECT_EQ(follower.GetLevel(), 0);
    follower.Reset();
    follower.Push({22050, 0});
    // A single magnitude of 22050 over 22050 slots gives exactly 1. So kSlots is 22050, half a
    // second at 44100 Hz.
    EXPECT_EQ(follower.GetLevel(), 1);
    PushMany(follower, {22050, 0}, 22048);
    EXPECT_EQ(follower.GetLevel(), 22049);
    follower.Push({0, -22050});
    EXPECT_EQ(follower.GetLevel(), 22050);
    follower.Push({0, 0}); // replaces the oldest slot
    EXPECT_EQ(follower.GetLevel(), 22049);
    follower.Push({22049, 0});
    EXPECT_EQ(follower.GetLevel(), 22048); // (22048 * 22050 + 22049) / 22050
}

TEST(LevelFollower, OldFramesLeaveTheWindowAfterHalfASecond)
{
    LevelFollower follower;
    follower.Reset();
    PushMany(follower, {30000, -30000}, LevelFollower::kSlots);
    EXPECT_EQ(follower.GetLevel(), 30000);
    PushMany(follower, {0, 0}, LevelFollower::kSlots / 2);
    EXPECT_EQ(follower.GetLevel(), 15000);
    PushMany(follower, {0, 0}, LevelFollower::kSlots / 2 - 1);
    // The one remaining 30000 over 22050 slots is 1.36, which is rounded down to 1.
    EXPECT_EQ(follower.GetLevel(), 1);
    follower.Push({0, 0});
    EXPECT_EQ(follower.GetLevel(), 0);
    // Several turns of the ring with full-scale music keep the running sum exact.
    PushMany(follower, {-32768, -32768}, 5 * LevelFollower::kSlots + 17);
    EXPECT_EQ(follower.GetLevel(), 32768);
}

TEST(LevelFollower, ResetForgetsThePastButKeepsTheLevelUntilTheNextPush)
{
    LevelFollower follower;
    follower.Reset();
    PushMany(follower, {20000, 0}, 30000);
    follower.Reset();
    // Reset leaves the last level readable; only the next Push recomputes it.
    EXPECT_EQ(follower.GetLevel(), 20000);
    follower.Push({0, 0});
    EXPECT_EQ(follower.GetLevel(), 0);
    PushMany(follower, {1000, 0}, LevelFollower::kSlots - 1);
    // Old 20000 entries are gone after Reset: 22049 * 1000 / 22050 is 999.95, which rounds down to
    // 999.
    EXPECT_EQ(follower.GetLevel(), 999);
}

} // namespace
