#include "engine/sound/BlendBlock.h"

#include "engine/sound/BlendConstants.h"

#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The block gives, frame for frame, what BlendFrameSure gives one frame at a time, and counts
// the frames it is not sure of, at every length (whole vectors and the frames left over) and
// with unsure frames anywhere: a share of 0 leaves the music's own whole samples, and a tone
// sample a hair off a step does the same at full share.
TEST(BlendBlock, GivesTheFramesOfOneByOneAndCountsTheUnsure)
{
    const double slack = blend::StepSlack(1e-13);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> sample(-32768, 32767);
    std::uniform_real_distribution<double> tone(-1.0, 1.0);
    std::uniform_real_distribution<double> share(0.0, 1.0);
    for (const size_t n : {0, 1, 3, 4, 7, 8, 15, 16, 17, 31, 33, 64, 255, 256}) {
        std::vector<Frame> music(n);
        std::vector<double> left(n), right(n), shares(n);
        for (size_t k = 0; k < n; ++k) {
            music[k] =
                Frame{static_cast<int16_t>(sample(random)), static_cast<int16_t>(sample(random))};
            left[k] = tone(random);
            right[k] = tone(random);
            shares[k] = share(random);
            if (k % 5 == 1)
                shares[k] = 0.0; // whole music samples: not sure
            if (k % 7 == 3) {
                music[k] = Frame{0, 0}; // at full share, left is a hair above a step
                shares[k] = 1.0;
                left[k] = (1000.0 + 1e-9) / 32767.0;
            }
        }
        std::vector<Frame> out(n);
        const size_t unsure = blend::BlendBlock(music.data(), left.data(), right.data(),
                                                shares.data(), slack, out.data(), n);
        size_t expected = 0;
        for (size_t k = 0; k < n; ++k) {
            bool sure = false;
            const Frame one =
                BlendFrameSure(music[k], left[k], right[k], shares[k], 1.0, slack, &sure);
            expected += sure ? 0 : 1;
            ASSERT_EQ(out[k].left, one.left) << n << " frames, frame " << k;
            ASSERT_EQ(out[k].right, one.right) << n << " frames, frame " << k;
        }
        EXPECT_EQ(unsure, expected) << n << " frames";
        EXPECT_EQ(unsure > 0, n > 1) << n << " frames";
    }
}

} // namespace
