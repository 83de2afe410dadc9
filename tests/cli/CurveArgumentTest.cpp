/*
 * Tests that text curves parse into points, build curves and turn lane arguments into fractions of
 * a mix. A curve is "x:y" pairs, x a fraction from 0 to 1 in the order given and y from 0 to 30,
 * stored divided by 30. Two points at one x make a vertical step. ParseCurveArgument fills points
 * before BuildCurveFromPoints builds the curve from them. ParseLaneArgument keeps the text's form,
 * and LanePointsOver then needs the mix's length in samples to place times as fractions.
 */
#include "cli/CurveArgument.h"
#include "engine/model/CBeatCurve.h"
#include "engine/model/MixLanes.h"

#include <gtest/gtest.h>

namespace {

TEST(CurveArgument, PointsBuildTheCurveInTheOrderGivenWithVerticalSteps)
{
    std::vector<CurvePoint> points;
    std::string error;
    // ".5" is read as 0.5, so 0.5 holds a step from 4 to 10.
    ASSERT_TRUE(ParseCurveArgument("0:20,0.5:4,.5:10,0.75:30,1:16", points, error)) << error;
    CBeatCurve curve;
    BuildCurveFromPoints(points, curve);
    ASSERT_EQ(curve.GetCount(), 5);
    const double expectedY[] = {20 / 30.0, 4 / 30.0, 10 / 30.0, 1.0, 16 / 30.0};
    for (int i = 0; i < 5; ++i) {
        CurvePoint p{};
        curve.GetPoint(i, &p);
        EXPECT_EQ(p.y, expectedY[i]) << i;
    }
    EXPECT_EQ(curve.Evaluate(0.0), 20 / 30.0);
    // Halfway between 0:20 and 0.5:4 the curve is linear: (20 + 4) / 2 = 12, so 12/30, allowing
    // for rounding.
    EXPECT_NEAR(curve.Evaluate(0.25), 12 / 30.0, 1e-15);
    EXPECT_EQ(curve.Evaluate(0.5), 10 / 30.0); // the step's later point
    EXPECT_EQ(curve.Evaluate(1.0), 16 / 30.0);
}

TEST(CurveArgument, StepAtTheStartStaysInOrder)
{
    std::vector<CurvePoint> points;
    std::string error;
    ASSERT_TRUE(ParseCurveArgument("0:0,0:30,1:30", points, error)) << error;
    CBeatCurve curve;
    BuildCurveFromPoints(points, curve);
    EXPECT_EQ(curve.GetCount(), 3);
    // Both points sit at x 0, and the later one, 30/30, wins there.
    EXPECT_EQ(curve.Evaluate(0.0), 1.0);
}

TEST(CurveArgument, MalformedCurvesAreRefused)
{
    const char* const texts[] = {
        "",
        "0:20",
        "0:20,0.5:4",
        "0.1:20,1:4",
        "0:20,0.6:4,0.5:3,1:1",
        "0:31,1:0",
        "0:-1,1:0",
        "0:abc,1:0",
        "0:1,1:2,",
        "0:1;1:2",
        "0:1,1:5,1:6",
        "0:1e1,1:0",
        "0:nan,1:0",
        "0:inf,1:0",
        "0:1,1.5:2",
        "0:1,:2",
        "0 :1,1:2",
        "0:1:2,1:2",
    };
    for (const char* text : texts) {
        std::vector<CurvePoint> points;
        std::string error;
        EXPECT_FALSE(ParseCurveArgument(text, points, error)) << "'" << text << "'";
        EXPECT_FALSE(error.empty()) << "'" << text << "'";
    }
}

TEST(CurveArgument, CurveHoldsAtMostTheCurvesLimitOfPoints)
{
    const auto curveOf = [](int count) {
        std::string text = "0:1";
        // Builds `count` points: the first, count − 2 copies of 0.5:2, and the last; count 4 gives
        // "0:1,0.5:2,0.5:2,1:3".
        for (int i = 1; i + 1 < count; ++i)
            text += ",0.5:2";
        return text + ",1:3";
    };
    std::vector<CurvePoint> points;
    std::string error;
    ASSERT_TRUE(ParseCurveArgument(curveOf(CBeatCurve::kMaxPoints), points, error)) << error;
    EXPECT_EQ(points.size(), static_cast<size_t>(CBeatCurve::kMaxPoints));
    EXPECT_FALSE(ParseCurveArgument(curveOf(CBeatCurve::kMaxPoints + 1), points, error));
    // The message names the limit and the count given.
    EXPECT_EQ(error, "a curve holds at most 10000 points, not 10001");
}

// A lane's points as fractions pass as they are; at times they become fractions of the mix, the
// first value held from the start and the last to the end; a time past the end names the mix's
// length.
TEST(CurveArgument, LanesTakeFractionsOrTimesOfTheMix)
{
    // Samples in two minutes at 44100 per second.
    const uint32_t total = 44100 * 120; // two minutes
    struct Case
    {
        const char* text;
        std::vector<CurvePoint> points;
    };
    // Times are seconds over 120: "1:00=90" is 60 / 120 = 0.5.
    const Case cases[] = {
        {"0:110,0.5:90.5,0.5:200,1:40", {{0.0, 110.0}, {0.5, 90.5}, {0.5, 200.0}, {1.0, 40.0}}},
        {"0=110,1:00=90,2:00=100", {{0.0, 110.0}, {0.5, 90.0}, {1.0, 100.0}}},
        {"30=110,90=90", {{0.0, 110.0}, {0.25, 110.0}, {0.75, 90.0}, {1.0, 90.0}}},
        {"0:00:00=110,0:01:00=110,0:01:00=300",
         {{0.0, 110.0}, {0.5, 110.0}, {0.5, 300.0}, {1.0, 300.0}}},
    };
    for (const Case& c : cases) {
        LaneArgument argument;
        std::string error;
        ASSERT_TRUE(ParseLaneArgument(c.text, Lane::Carrier, argument, error)) << c.text << error;
        std::vector<CurvePoint> points;
        ASSERT_TRUE(LanePointsOver(argument, Lane::Carrier, total, points, error)) << error;
        EXPECT_EQ(points, c.points) << c.text;
    }
    LaneArgument late;
    std::string error;
    // 2:00.5 is 120.5 s, past the 120 s mix; the message writes it as 00:02:00.
    ASSERT_TRUE(ParseLaneArgument("0=100,2:00.5=0", Lane::Music, late, error)) << error;
    std::vector<CurvePoint> points;
    EXPECT_FALSE(LanePointsOver(late, Lane::Music, total, points, error));
    EXPECT_EQ(error, "00:02:00 is past the end of the mix, which lasts 00:02:00");
}

} // namespace
