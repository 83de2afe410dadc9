#include "engine/measure/TruePeakLimiter.h"
#include "engine/measure/LoudnessTarget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

constexpr double kCeilingDbtp = -1.0;

double Db(double factor)
{
    return 20.0 * std::log10(factor);
}

// A profile of `blocks` peak blocks, each block's peak given, each energy block as loud as a
// sine whose crests reach its blocks' peaks.
PeakProfile Profile(size_t blocks, const std::function<double(size_t)>& peakOf)
{
    PeakProfile profile;
    profile.Reset(blocks * PeakProfile::kPeakFrames);
    constexpr size_t kPerEnergy = PeakProfile::kEnergyFrames / PeakProfile::kPeakFrames;
    for (size_t b = 0; b < blocks; ++b) {
        profile.SetPeak(b, peakOf(b));
        const double energy = profile.Energy(b / kPerEnergy) +
                              peakOf(b) * peakOf(b) * PeakProfile::kPeakFrames; // two channels
        profile.SetEnergy(b / kPerEnergy, energy);
    }
    return profile;
}

double Highest(const PeakProfile& profile)
{
    double highest = 0.0;
    for (size_t b = 0; b < profile.PeakBlocks(); ++b)
        highest = std::max(highest, profile.Peak(b));
    return highest;
}

// Every frame's gain through the curve keeps its block's peak, and the blocks' next to it
// (the meter's reading lags the frames), under the ceiling with a 16-bit output's room.
void ExpectUnderTheCeiling(const PeakProfile& profile, const TruePeakLimiter::Plan& plan,
                           const LimiterCurve& curve)
{
    const double ceiling = std::pow(10.0, kCeilingDbtp / 20) - 2.0 / 32768;
    const size_t blocks = profile.PeakBlocks();
    for (size_t b = 0; b < blocks; ++b) {
        const double peak = std::max(profile.Peak(b), b + 1 < blocks ? profile.Peak(b + 1) : 0.0);
        for (uint64_t at = b * LimiterCurve::kStepFrames; at < (b + 1) * LimiterCurve::kStepFrames;
             at += 7) {
            const double gain = curve.Empty() ? 1.0 : curve.At(at);
            ASSERT_LE(peak * plan.Factor() * gain, ceiling) << "frame " << at;
        }
    }
}

// A gain that keeps the peaks under the ceiling needs no limiter: the curve stays empty, so
// the output takes the gain alone; a mix without a loudness has no plan.
TEST(TruePeakLimiter, GainAloneWhenThePeaksStayUnder)
{
    struct Case
    {
        double lufs;
        double peak;
    };
    for (const Case c : {Case{-30.0, 0.1}, Case{-10.0, 1.0}, Case{-16.0, 0.88}}) {
        SCOPED_TRACE(c.lufs);
        const PeakProfile profile =
            Profile(1000, [&](size_t b) { return b == 500 ? c.peak : 0.01; });
        LimiterCurve curve;
        const auto plan =
            LoudnessTarget{-16.0, kCeilingDbtp}.PlanFor(c.lufs, c.peak, profile, curve);
        ASSERT_TRUE(plan.has_value());
        EXPECT_EQ(plan->gainDb, -16.0 - c.lufs);
        EXPECT_TRUE(curve.Empty());
        EXPECT_EQ(plan->limitedSeconds, 0.0);
        EXPECT_FALSE(plan->held);
        EXPECT_EQ(plan->shortfallDb, 0.0);
    }
    LimiterCurve curve;
    const PeakProfile silent = Profile(10, [](size_t) { return 0.0; });
    const LoudnessTarget target{-16.0, kCeilingDbtp};
    EXPECT_FALSE(target.PlanFor(-HUGE_VAL, 0.0, silent, curve).has_value());
}

// Peaks the gain pushes over the ceiling are held under it: the reduction falls in a few
// milliseconds ahead of each peak, comes back smoothly after it and leaves the rest alone;
// the gain gives back what little loudness the limiter takes.
TEST(TruePeakLimiter, HoldsThePeaksTheGainPushesOver)
{
    // Music peaking at 0.25 with a short crest at 0.6 every 300 blocks (0.9 s).
    const PeakProfile profile = Profile(3000, [](size_t b) { return b % 300 == 150 ? 0.6 : 0.25; });
    const double wantedDb = 5.0; // the crests land 4.1 dB over the ceiling
    LimiterCurve curve;
    const TruePeakLimiter::Plan plan =
        TruePeakLimiter::Make(profile, Highest(profile), wantedDb, kCeilingDbtp, curve);
    ASSERT_FALSE(curve.Empty());
    ASSERT_EQ(curve.Points().size(), 3001u);
    ExpectUnderTheCeiling(profile, plan, curve);
    EXPECT_GE(plan.gainDb, wantedDb);
    EXPECT_LT(plan.gainDb, wantedDb + 0.3);
    EXPECT_FALSE(plan.held);
    EXPECT_LT(plan.shortfallDb, 0.01);
    EXPECT_NEAR(plan.deepestDb, Db(0.6) + plan.gainDb - kCeilingDbtp, 0.4);
    EXPECT_LE(plan.deepestDb, TruePeakLimiter::kMostReductionDb);
    // Ten crests, each limited for some tens of milliseconds.
    EXPECT_GT(plan.limitedSeconds, 10 * 0.02);
    EXPECT_LT(plan.limitedSeconds, 10 * 0.5);

    const std::vector<uint16_t>& points = curve.Points();
    const size_t crest = 450;
    EXPECT_EQ(points[crest - 10], LimiterCurve::kUnity) << "untouched well before";
    EXPECT_LT(points[crest - 3], LimiterCurve::kUnity) << "falls ahead of the crest";
    EXPECT_GT(points[crest - 3], points[crest - 1]);
    EXPECT_EQ(points[crest + 140], LimiterCurve::kUnity) << "back to unity before the next";
    for (size_t k = crest + 2; k < crest + 140; ++k)
        ASSERT_GE(points[k], points[k - 1]) << "rises without a step back at " << k;
    // Straight between the points.
    const uint64_t at = (crest - 2) * LimiterCurve::kStepFrames + 32;
    EXPECT_DOUBLE_EQ(curve.At(at),
                     (0.75 * points[crest - 2] + 0.25 * points[crest - 1]) / LimiterCurve::kUnity);
}

// Where the limiter would need more than its reach, the gain is lowered to what the reach
// allows and the plan says by how much the loudness falls short; a mix the limiter works on
// most of the time gets its loss back in the gain.
TEST(TruePeakLimiter, BeyondItsReachTheGainIsHeldBack)
{
    const PeakProfile crests = Profile(3000, [](size_t b) { return b % 300 == 150 ? 0.95 : 0.05; });
    LimiterCurve curve;
    const TruePeakLimiter::Plan held =
        TruePeakLimiter::Make(crests, Highest(crests), 12.0, kCeilingDbtp, curve);
    ExpectUnderTheCeiling(crests, held, curve);
    EXPECT_TRUE(held.held);
    EXPECT_NEAR(held.deepestDb, TruePeakLimiter::kMostReductionDb, 0.01);
    EXPECT_NEAR(held.gainDb, kCeilingDbtp - Db(0.95) + TruePeakLimiter::kMostReductionDb, 0.4);
    // Less the loudness the limiter takes from the crests, which hold most of it here.
    EXPECT_GT(held.shortfallDb, 12.0 - held.gainDb + 0.5);

    // Dense peaks: 58 ms in every 1.2 s 2 dB over the ceiling at the gain asked for.
    const PeakProfile dense = Profile(4000, [](size_t b) { return b % 400 < 20 ? 0.7 : 0.5; });
    const double wantedDb = kCeilingDbtp - Db(0.7) + 2.0;
    const TruePeakLimiter::Plan given =
        TruePeakLimiter::Make(dense, Highest(dense), wantedDb, kCeilingDbtp, curve);
    ExpectUnderTheCeiling(dense, given, curve);
    EXPECT_FALSE(given.held);
    EXPECT_GT(given.gainDb, wantedDb + 0.1) << "the loss is given back";
    EXPECT_LT(given.shortfallDb, 0.05);
}

} // namespace
