#include "engine/sound/OutputGain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// 16-bit frames: each sample the gain's product rounded with a triangular dither of one step
// either side, centred on it, the same for the same place in the mix and different from
// place to place.
TEST(OutputGain, SixteenBitFramesAreRoundedWithATriangularDitherBoundToTheirPlace)
{
    OutputGain gain;
    gain.Start(std::pow(10.0, 7.5 / 20), false);
    EXPECT_FALSE(gain.TakesFloats());
    const Frame in{1000, -2001};
    const double left = 1000 * std::pow(10.0, 7.5 / 20);
    const double right = -2001 * std::pow(10.0, 7.5 / 20);
    constexpr int kFrames = 200000;
    double sum = 0.0;
    double squares = 0.0;
    int lefts[5] = {};
    for (uint64_t at = 0; at < kFrames; ++at) {
        const Frame out = gain.Round(in, at);
        EXPECT_LE(std::abs(out.left - left), 1.5);
        EXPECT_LE(std::abs(out.right - right), 1.5);
        const Frame again = gain.Round(in, at);
        ASSERT_EQ(again.left, out.left);
        ASSERT_EQ(again.right, out.right);
        sum += out.left - left;
        squares += (out.left - left) * (out.left - left);
        ++lefts[out.left - static_cast<int>(std::floor(left)) + 2];
    }
    // Unbiased; the error's power is the rounding's (1/12) and the dither's (1/6) together.
    EXPECT_NEAR(sum / kFrames, 0.0, 0.01);
    EXPECT_NEAR(squares / kFrames, 0.25, 0.01);
    // The product lies 0.37 above a step: the steps below it, above it and one below that
    // all occur, none further.
    EXPECT_EQ(lefts[0], 0);
    for (int k = 1; k < 4; ++k)
        EXPECT_GT(lefts[k], kFrames / 1000) << k;
    EXPECT_EQ(lefts[4], 0);
    // Full scale holds: the product is clipped, not wrapped.
    gain.Start(4.0, false);
    const Frame loud = gain.Round({32000, -32000}, 7);
    EXPECT_EQ(loud.left, 32767);
    EXPECT_EQ(loud.right, -32768);
}

// Floating-point frames: the product at full scale 1.0 (a sample of 32768), gathered in
// blocks; the meter's frame is the same rounded without dither.
TEST(OutputGain, FloatFramesAreGatheredInBlocks)
{
    OutputGain gain;
    gain.Start(0.5, true);
    EXPECT_TRUE(gain.TakesFloats());
    for (size_t k = 0; k < OutputGain::kBlockFrames; ++k) {
        EXPECT_FALSE(gain.IsFull());
        const Frame metered = gain.Append({static_cast<int16_t>(k), -3}, k);
        EXPECT_EQ(metered.left, static_cast<int16_t>(std::floor(k * 0.5 + 0.5)));
        EXPECT_EQ(metered.right, -1); // -1.5 rounds up
    }
    EXPECT_TRUE(gain.IsFull());
    EXPECT_EQ(gain.Count(), OutputGain::kBlockFrames);
    EXPECT_FLOAT_EQ(gain.Block()[2 * 100], 50.0f / 32768.0f);
    EXPECT_FLOAT_EQ(gain.Block()[2 * 100 + 1], -1.5f / 32768.0f);
    gain.Clear();
    EXPECT_EQ(gain.Count(), 0u);
}

// A limiter's curve multiplies the gain, straight between its points, by the frame's place
// in the mix, for 16-bit and floating-point outputs alike; where it stays at unity the
// samples are the gain's alone.
TEST(OutputGain, FollowsTheLimitersCurveByThePlaceInTheMix)
{
    constexpr uint64_t kStep = LimiterCurve::kStepFrames;
    LimiterCurve curve;
    curve.Assign({LimiterCurve::kUnity, LimiterCurve::kUnity, LimiterCurve::kUnity / 2,
                  LimiterCurve::kUnity});
    OutputGain plain;
    plain.Start(2.0, false);
    OutputGain limited;
    limited.Start(2.0, false, &curve);
    OutputGain floats;
    floats.Start(2.0, true, &curve);
    const Frame in{10000, -8000};
    for (uint64_t at = 0; at < 3 * kStep; at += 5) {
        // Unity, then down to half over a step, then up again.
        const double along = static_cast<double>(at % kStep) / kStep;
        const double factor = at < kStep       ? 1.0
                              : at < 2 * kStep ? 1.0 - 0.5 * along
                                               : 0.5 + 0.5 * along;
        EXPECT_DOUBLE_EQ(curve.At(at), factor) << at;
        const Frame out = limited.Round(in, at);
        if (at < kStep) {
            ASSERT_EQ(out.left, plain.Round(in, at).left) << at;
            ASSERT_EQ(out.right, plain.Round(in, at).right) << at;
        }
        EXPECT_LE(std::abs(out.left - 20000 * factor), 1.5) << at;
        EXPECT_LE(std::abs(out.right + 16000 * factor), 1.5) << at;
        floats.Append(in, at);
        EXPECT_FLOAT_EQ(floats.Block()[2 * (floats.Count() - 1)],
                        static_cast<float>(20000 * factor / 32768.0));
    }
}

} // namespace
