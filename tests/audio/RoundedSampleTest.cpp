#include "audio/RoundedSample.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

// What the decoder's samples were before: lrint of the scaled sample, clamped, NaN as 0.
int16_t ByLrint(double unit)
{
    const double v = unit * 32768.0;
    if (v >= 32767.0)
        return 32767;
    if (v <= -32768.0)
        return -32768;
    if (std::isnan(v))
        return 0;
    return static_cast<int16_t>(std::lrint(v));
}

// Ties go to the even neighbour, the ends clamp, and the frames of a block are the samples one
// by one at every length (whole vectors and the frame left over).
TEST(RoundedSample, RoundsAsLrintAndClampsOneByOneAndInBlocks)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double scaled[] = {0.0,     -0.0,    0.5,      1.5,      2.5,      -0.5,     -1.5,
                             -2.5,    0.49999, 100.7,    -100.7,   32766.5,  32766.49, 32767.0,
                             32767.6, 40000.0, -32767.5, -32768.0, -32768.4, -40000.0};
    for (const double s : scaled)
        EXPECT_EQ(RoundedSample(s / 32768.0), ByLrint(s / 32768.0)) << s;
    for (const double odd : {inf, -inf, nan, 1e300, -1e300})
        EXPECT_EQ(RoundedSample(odd), ByLrint(odd)) << odd;

    std::mt19937 random(3);
    std::uniform_real_distribution<double> unit(-1.1, 1.1);
    for (const size_t n : {0, 1, 2, 3, 4, 5, 8, 9, 1000}) {
        std::vector<double> samples(2 * n);
        for (double& s : samples)
            s = unit(random);
        if (n > 2) {
            samples[1] = nan;
            samples[2] = 2.5 / 32768.0; // a tie
        }
        std::vector<Frame> frames(n);
        RoundFrames(samples.data(), frames.data(), n);
        for (size_t f = 0; f < n; ++f) {
            ASSERT_EQ(frames[f].left, ByLrint(samples[2 * f])) << n << " frames, frame " << f;
            ASSERT_EQ(frames[f].right, ByLrint(samples[2 * f + 1])) << n << " frames, frame " << f;
        }
    }
}

} // namespace
