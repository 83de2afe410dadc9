#include "engine/sound/FastSine.h"
#include "engine/model/CurvePresets.h"
#include "engine/sound/BlendConstants.h"
#include "engine/sound/CToneGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;

// A small generator of test values, the same on every run.
struct Xorshift
{
    uint64_t state = 0x9E3779B97F4A7C15ull;
    uint64_t Next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; } // [0, 1)
};

double LargestError(const std::vector<double>& x)
{
    std::vector<double> fast(x.size());
    fastsine::Sines(x.data(), fast.data(), x.size());
    double most = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
        most = std::max(most, std::abs(fast[i] - std::sin(x[i])));
    return most;
}

// The bound the blend relies on is kError; the sines keep far inside it (a tenth), on the
// tone's own arguments anywhere in a day-long mix and on arguments where the reduction is
// hardest: next to the multiples of pi / 2.
TEST(FastSine, StaysFarWithinItsBoundOfTheLibrarySine)
{
    Xorshift random;
    struct Family
    {
        std::string name;
        std::vector<double> x;
    };
    std::vector<Family> families(4);
    families[0].name = "the tone's arguments";
    families[1].name = "anywhere in range";
    families[2].name = "next to multiples of pi / 2";
    families[3].name = "small";
    constexpr int kEach = 1 << 20;
    for (int i = 0; i < kEach; ++i) {
        const auto frame = static_cast<uint32_t>(random.Next());
        const auto hz = static_cast<int>(100 + random.Next() % 501);
        families[0].x.push_back(static_cast<double>(frame) / 44100.0 * hz * kTwoPi);
        families[1].x.push_back(random.Unit() * fastsine::kMaxArgument);
        const double k = std::floor(random.Unit() * 5.0e8);
        families[2].x.push_back(k * (kPi / 2) + (random.Unit() - 0.5) * 1e-6);
        families[3].x.push_back(random.Unit() * 1e-3);
    }
    for (const Family& f : families)
        EXPECT_LT(LargestError(f.x), fastsine::kError / 10) << f.name;
}

TEST(FastSine, EveryLengthAndArgumentOutOfRangeIsServed)
{
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<double> x = {
        0.0, 1.0, -1.0, fastsine::kMaxArgument * 1.5, 2.0, 3.0e8, -inf, 4.0, 1e300, 5.0, 0.5};
    for (size_t n = 0; n <= x.size(); ++n) {
        std::vector<double> out(n + 1, 7.0);
        fastsine::Sines(x.data(), out.data(), n);
        for (size_t i = 0; i < n; ++i) {
            const bool inRange = x[i] >= 0.0 && x[i] <= fastsine::kMaxArgument;
            if (inRange)
                EXPECT_NEAR(out[i], std::sin(x[i]), fastsine::kError) << n << " " << x[i];
            else if (std::isinf(x[i]))
                EXPECT_TRUE(std::isnan(out[i])) << n;
            else
                EXPECT_EQ(out[i], std::sin(x[i])) << n << " " << x[i];
        }
        EXPECT_EQ(out[n], 7.0) << "written past the end at " << n;
    }
}

// The rough tone with the blend's guard gives every sample the exact one gives: over more than
// 10^8 frames of carriers, harmonics, curves, positions in a day-long mix, music and tone
// shares. The guard is also held to the worst the bound allows: rough samples moved by the
// whole kToneError either way still never give another frame when the guard trusts them.
TEST(RoughTone, GuardedFramesAreTheExactOnesOverAHundredMillionFrames)
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' build is not optimised: it sweeps a little of a ten-minute mix, and the
    // whole sweep runs in the normal build.
    constexpr uint32_t kWindow = 20000;
    constexpr uint32_t kMixFrames = 600u * 44100u;
#else
    constexpr uint32_t kWindow = 2100000;
    constexpr uint32_t kMixFrames = 24u * 3600u * 44100u;
#endif
    struct Config
    {
        int carrier, medium, high;
        int curve; // 0 the default curve, 1 flat at 0 Hz, 2 a steep zigzag up to 30 Hz
    };
    const Config configs[] = {
        {100, 0, 0, 0}, {110, 1, 0, 0}, {137, 0, 1, 2}, {150, 1, 1, 2},
        {173, 1, 1, 1}, {200, 0, 0, 2}, {200, 1, 1, 0}, {123, 1, 0, 2},
    };
    const double positions[] = {0.0, 0.2, 0.45, 0.7, 0.85, 0.9999};
    const double error = CToneGenerator::kToneError;
    const double slack = blend::StepSlack(error);
    Xorshift random;
    uint64_t frames = 0;
    uint64_t guarded = 0;    // frames whose rough samples the guard did not trust
    uint64_t differing = 0;  // guarded frames unlike the exact ones
    uint64_t outOfBound = 0; // rough samples further than kToneError from NextFrame's
    uint64_t notExact = 0;   // ExactLeft or ExactRight unlike NextFrame's samples
    uint64_t states = 0;     // generators no longer equal after the same frames
    for (const Config& c : configs) {
        CBeatCurve curve;
        if (c.curve == 0) {
            BuildDefaultCurve(curve);
        } else if (c.curve == 1) {
            curve.SetConstant(0.0);
        } else {
            std::vector<CurvePoint> zigzag;
            for (int k = 0; k <= 40; ++k)
                zigzag.push_back(CurvePoint{k / 40.0, k % 2 == 0 ? 0.05 : 1.0});
            curve.Assign(zigzag);
        }
        CToneGenerator exact;
        exact.m_sound.carrierHz = c.carrier;
        exact.m_sound.mediumTone = c.medium;
        exact.m_sound.highTone = c.high;
        exact.m_pCurve = &curve;
        exact.m_nTotalFrames = kMixFrames;
        exact.Start();
        ASSERT_TRUE(exact.IsRough());
        for (const double at : positions) {
            const auto from = static_cast<uint32_t>(at * kMixFrames);
            if (from > exact.FrameNumber())
                exact.Skip(from - exact.FrameNumber());
            CToneGenerator rough = exact;
            for (uint32_t k = 0; k < kWindow; ++k) {
                const uint32_t n = exact.FrameNumber();
                double l = 0.0, r = 0.0, roughL = 0.0, roughR = 0.0;
                CToneGenerator::RightPlace place;
                exact.NextFrame(&l, &r);
                rough.NextFrameRough(&roughL, &roughR, &place);
                outOfBound += std::abs(roughL - l) > error || std::abs(roughR - r) > error;
                if (k % 4096 == 0) {
                    notExact += rough.ExactLeft(n) != l || rough.ExactRight(place) != r;
                    states += !(rough == exact);
                }
                const uint64_t bits = random.Next();
                const Frame music{static_cast<int16_t>(bits), static_cast<int16_t>(bits >> 16)};
                // Full, none, capped and any share of the tone, through the mix's own ramp.
                const int kind = static_cast<int>((bits >> 32) % 8);
                const double gain = kind == 0 ? 1.0 : kind == 1 ? 0.0 : random.Unit();
                const double ramp = ToneRamp(n, kMixFrames);
                const Frame want = BlendFrame(music, l, r, gain, ramp);
                for (const double moved : {0.0, error, -error}) {
                    bool sure = false;
                    Frame got = BlendFrameSure(music, roughL + moved, roughR - moved, gain, ramp,
                                               slack, &sure);
                    if (!sure) {
                        got = BlendFrame(music, l, r, gain, ramp);
                        guarded += moved == 0.0 ? 1 : 0;
                    }
                    differing += got.left != want.left || got.right != want.right ? 1 : 0;
                }
            }
            frames += kWindow;
        }
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(outOfBound, 0u);
    EXPECT_EQ(notExact, 0u);
    EXPECT_EQ(states, 0u);
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_GE(frames, 100000000u);
#endif
    RecordProperty("frames", std::to_string(frames));
    RecordProperty("taken_again_exactly", std::to_string(guarded));
}

// Frames made a block at a time (runs of copies from the blocks, ended wherever a frame needs
// the whole step) are the frames made one at a time: samples, places and the generator's state,
// over blocks of every length, re-tunes, harmonics and a curve at 0 Hz.
TEST(RoughTone, BlocksOfFramesAreTheFramesOneByOne)
{
    constexpr uint32_t kMixFrames = 600u * 44100u;
    constexpr uint32_t kFrames = 300000;
    struct Config
    {
        int carrier, medium, high;
        bool flat; // at 0 Hz: left and right the same sine
    };
    const Config configs[] = {
        {110, 0, 0, false}, {137, 1, 0, false}, {150, 0, 1, true}, {200, 1, 1, false}};
    CBeatCurve zigzag;
    std::vector<CurvePoint> points;
    for (int k = 0; k <= 40; ++k)
        points.push_back(CurvePoint{k / 40.0, k % 2 == 0 ? 0.05 : 1.0});
    zigzag.Assign(points);
    CBeatCurve flat;
    flat.SetConstant(0.0);
    Xorshift random;
    for (const Config& c : configs) {
        CToneGenerator single;
        single.m_sound.carrierHz = c.carrier;
        single.m_sound.mediumTone = c.medium;
        single.m_sound.highTone = c.high;
        single.m_pCurve = c.flat ? &flat : &zigzag;
        single.m_nTotalFrames = kMixFrames;
        single.Start();
        single.Skip(kMixFrames / 3);
        CToneGenerator blocks = single;
        std::vector<double> left(512), right(512);
        std::vector<CToneGenerator::RightPlace> places(512);
        uint32_t done = 0;
        while (done < kFrames) {
            const auto n = static_cast<uint32_t>(random.Next() % 300 + 1);
            blocks.NextFramesRough(left.data(), right.data(), places.data(), n);
            for (uint32_t k = 0; k < n; ++k) {
                double l = 0.0, r = 0.0;
                CToneGenerator::RightPlace place;
                single.NextFrameRough(&l, &r, &place);
                ASSERT_EQ(left[k], l) << c.carrier << " Hz, frame " << done + k;
                ASSERT_EQ(right[k], r) << c.carrier << " Hz, frame " << done + k;
                ASSERT_EQ(places[k].frame, place.frame) << c.carrier << " Hz, frame " << done + k;
                ASSERT_EQ(places[k].frequency, place.frequency) << c.carrier << " Hz";
            }
            ASSERT_TRUE(blocks == single) << c.carrier << " Hz, after frame " << done + n;
            done += n;
        }
    }
}

} // namespace
