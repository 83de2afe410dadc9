#include "engine/measure/FileLevels.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

// A part's levels from its file's levels are the follower's own over the part's frames, at
// every step: parts starting at the file's start, inside the first window, on and past its
// length, up to the file's last frame, with the file added in uneven pieces.
TEST(FileLevels, PartLevelsAreTheFollowersOwnAtEveryStep)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> sample(-32768, 32767);
    constexpr uint32_t kFrames = 200 * kEnvelopeStep + 123;
    std::vector<Frame> music(kFrames);
    for (Frame& f : music) {
        // Loud stretches and quiet ones, so that one frame more or less in the window shows.
        const bool loud = (&f - music.data()) / 3000 % 2 == 0;
        f = {static_cast<int16_t>(loud ? sample(random) : sample(random) / 64),
             static_cast<int16_t>(sample(random) / (loud ? 1 : 512))};
    }
    music[5 * kEnvelopeStep] = {-32768, 0};
    FileLevels file(true);
    for (uint32_t at = 0; at < kFrames;) {
        const uint32_t n = std::min(kFrames - at, 1 + at % 977);
        file.Add(music.data() + at, n);
        at += n;
    }
    ASSERT_EQ(file.GetFrames(), kFrames);
    EXPECT_EQ(file.GetBytes(), 201u * 6);

    for (const uint32_t startStep : {0u, 1u, 49u, 50u, 51u, 137u}) {
        SCOPED_TRACE(startStep);
        const uint32_t start = startStep * kEnvelopeStep;
        const uint32_t frames = kFrames - start;
        const uint32_t steps = (frames + kEnvelopeStep - 1) / kEnvelopeStep;
        std::vector<uint16_t> got(steps);
        file.PartLevels(start, steps, got.data());
        LevelFollower level;
        for (uint32_t f = 0; f < frames; ++f) {
            level.Push(music[start + f]);
            if (f % kEnvelopeStep == 0) {
                ASSERT_EQ(got[f / kEnvelopeStep], level.GetLevel()) << "step " << f / kEnvelopeStep;
            }
        }
    }
}
