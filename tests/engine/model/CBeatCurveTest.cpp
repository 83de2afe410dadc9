/*
 * Tests a curve of points over x from 0 to 1 that Evaluate reads by straight lines between
 * neighbouring points, and that reads zero outside that range or for NaN. A new curve holds two
 * zero end points. InsertPoint, SetPoint, RemovePoint, SetConstant, Reset and Assign edit the
 * points. SetPoint never moves an end point's x, and RemovePoint never removes an end point.
 * Indices past the last point are ignored. The helpers read the points back through GetCount and
 * GetPoint and compare them with exact equality, so every stored value is checked to the bit.
 */
#include "engine/model/CBeatCurve.h"
#include "engine/model/CurvePresets.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace {

// GetPoint writes through a pointer, so the vector is sized to GetCount first and then filled in
// index order.
std::vector<CurvePoint> PointsOf(const CBeatCurve& curve)
{
    std::vector<CurvePoint> points(curve.GetCount());
    for (int i = 0; i < curve.GetCount(); ++i) {
        curve.GetPoint(i, &points[i]);
    }
    return points;
}

// Doubles are compared with EXPECT_EQ, not a tolerance, because the tests pin exact stored bits.
// The size ASSERT stops the test before either vector is indexed past its end.
void ExpectPoints(const CBeatCurve& curve, const std::vector<CurvePoint>& expected)
{
    const std::vector<CurvePoint> points = PointsOf(curve);
    ASSERT_EQ(points.size(), expected.size());
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(points[i].x, expected[i].x) << "point " << i;
        EXPECT_EQ(points[i].y, expected[i].y) << "point " << i;
    }
}

// One static curve is rebuilt on every call. Callers here only evaluate it and never edit it.
CBeatCurve& DefaultCurve()
{
    static CBeatCurve curve;
    BuildDefaultCurve(curve);
    return curve;
}

TEST(BeatCurve, NewCurveIsZeroFromStartToEnd)
{
    CBeatCurve curve;
    ExpectPoints(curve, {{0.0, 0.0}, {1.0, 0.0}});
    for (double x : {0.0, 0.25, 0.999, 1.0}) {
        EXPECT_EQ(curve.Evaluate(x), 0.0) << x;
    }
}

TEST(BeatCurve, DefaultCurveStoresItsFourPoints)
{
    // These values are 20/30, 4/30, 4/30 and 16/30, as the near column below shows.
    ExpectPoints(DefaultCurve(), {{0.0, 0.6666666666666666},
                                  {0.1, 0.13333333333333333},
                                  {0.9, 0.13333333333333333},
                                  {1.0, 0.5333333333333333}});
}

TEST(BeatCurve, EvaluatesDefaultCurveBitExactly)
{
    struct Case
    {
        double x;
        // At x = 0.05, which is halfway between (0, 20/30) and (0.1, 4/30), the formula gives
        // 20/30 + 0.5 * (-16/30) = 12/30, or 0.4. At 0.95 it gives 4/30 + 0.5 * 12/30 = 1/3. The
        // hex literal pins the bits the formula yields, while near checks the exact value within
        // 1e-15.
        double expected; // bits of y(i-1) + (x - x(i-1)) / (x(i) - x(i-1)) * (y(i) - y(i-1))
        double near;
    };
    const Case cases[] = {
        {0.0, 0.6666666666666666, 20.0 / 30.0},  {0.05, 0x1.9999999999999p-2, 0.4},
        {0.1, 0.13333333333333333, 4.0 / 30.0},  {0.5, 0.13333333333333333, 4.0 / 30.0},
        {0.95, 0x1.5555555555552p-2, 1.0 / 3.0}, {1.0, 0.5333333333333333, 16.0 / 30.0},
    };
    for (const Case& c : cases) {
        const double y = DefaultCurve().Evaluate(c.x);
        EXPECT_EQ(y, c.expected) << c.x;
        EXPECT_NEAR(y, c.near, 1e-15) << c.x;
    }
}

TEST(BeatCurve, OutsideZeroToOneIsZeroWhateverTheEndValues)
{
    CBeatCurve curve;
    // Both end points are 0.75, so a zero just past either end comes from the range check and not
    // from the end values.
    curve.SetConstant(0.75);
    for (double x :
         {-0.0001, 1.0001, -std::numeric_limits<double>::infinity(),
          std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(curve.Evaluate(x), 0.0) << x;
        EXPECT_EQ(DefaultCurve().Evaluate(x), 0.0) << x;
    }
    EXPECT_EQ(curve.Evaluate(0.0), 0.75);
    EXPECT_EQ(curve.Evaluate(1.0), 0.75);
}

TEST(BeatCurve, EqualXMakesAVerticalStepWhoseLaterPointWins)
{
    CBeatCurve curve;
    curve.SetConstant(0.2);
    const CurvePoint low = {0.5, 0.2};
    const CurvePoint high = {0.5, 0.8};
    // The second insert at the same x lands after the first. Evaluate at 0.5 then takes the later
    // point (0.8), and the value just below 0.5 still reads 0.2. At 0.75 the line runs from (0.5,
    // 0.8) to (1, 0.2), giving 0.8 + 0.5 * (-0.6) = 0.5.
    curve.InsertPoint(&low);
    curve.InsertPoint(&high);
    ExpectPoints(curve, {{0.0, 0.2}, {0.5, 0.2}, {0.5, 0.8}, {1.0, 0.2}});
    EXPECT_EQ(curve.Evaluate(0.5), 0.8);
    EXPECT_NEAR(curve.Evaluate(std::nextafter(0.5, 0.0)), 0.2, 1e-15);
    EXPECT_NEAR(curve.Evaluate(0.75), 0.5, 1e-15);
}

TEST(BeatCurve, InsertPointGoesAfterEveryPointWithSmallerOrEqualX)
{
    struct Case
    {
        CurvePoint p;
        int index;
    };
    // The default points sit at x = 0, 0.1, 0.9 and 1. An x of 0.1 goes after the 0.1 point, at
    // index 2. An x of 0 or -0.2 still goes after the start point, at index 1. An x of 1.0 or 1.5
    // goes after the end point, at index 4, and becomes the new end.
    const Case cases[] = {
        {{0.5, 0.3}, 2}, {{0.1, 0.3}, 2}, {{0.0, 0.3}, 1}, {{-0.2, 0.3}, 1},
        {{0.9, 0.3}, 3}, {{1.0, 0.3}, 4}, {{1.5, 2.0}, 4}, // neither x nor y is clamped
    };
    for (const Case& c : cases) {
        CBeatCurve curve;
        BuildDefaultCurve(curve);
        std::vector<CurvePoint> expected = PointsOf(curve);
        expected.insert(expected.begin() + c.index, c.p);
        curve.InsertPoint(&c.p);
        SCOPED_TRACE(c.p.x);
        ExpectPoints(curve, expected);
    }
}

TEST(BeatCurve, FormerEndPointBecomesAnInnerPointAfterAppending)
{
    CBeatCurve curve;
    BuildDefaultCurve(curve);
    const CurvePoint end = {1.0, 0.25};
    // Appending at x = 1.0 turns the old end point (1.0, 16/30) into index 3, an inner point.
    // SetPoint can then move its x (0.95 lies between its neighbours), and RemovePoint can drop
    // it.
    curve.InsertPoint(&end);
    ASSERT_EQ(curve.GetCount(), 5);

    curve.SetPoint(3, 0.95, 0.5);
    ExpectPoints(curve, {{0.0, 0.6666666666666666},
                         {0.1, 0.13333333333333333},
                         {0.9, 0.13333333333333333},
                         {0.95, 0.5},
                         {1.0, 0.25}});
    curve.RemovePoint(3);
    ExpectPoints(curve, {{0.0, 0.6666666666666666},
                         {0.1, 0.13333333333333333},
                         {0.9, 0.13333333333333333},
                         {1.0, 0.25}});
    EXPECT_EQ(curve.Evaluate(1.0), 0.25);
}

TEST(BeatCurve, RemovePointRemovesOnlyInnerPoints)
{
    CBeatCurve curve;
    BuildDefaultCurve(curve);
    const std::vector<CurvePoint> before = PointsOf(curve);
    // Index 0 and index 3 are the end points; 4 and 100 lie past the last point. The curve is
    // unchanged after each.
    for (int i : {0, 3, 4, 100}) {
        curve.RemovePoint(i);
        ExpectPoints(curve, before);
    }
    curve.RemovePoint(1);
    ExpectPoints(curve, {before[0], before[2], before[3]});
    curve.RemovePoint(1);
    ExpectPoints(curve, {before[0], before[3]});
    // With only the two end points left, index 1 is the end point, so this call changes nothing.
    curve.RemovePoint(1);
    ExpectPoints(curve, {before[0], before[3]});
}

TEST(BeatCurve, SetPointKeepsEndXAndClampsInnerXToItsNeighbours)
{
    struct Case
    {
        int index;
        double x, y;
        CurvePoint expected;
    };
    // An inner point's x is clamped to its neighbours' x values: -0.3 becomes 0.0 and 0.95 becomes
    // 0.9. An x equal to a neighbour's is kept.
    const Case cases[] = {
        {0, 0.7, 0.5, {0.0, 0.5}},                               // start point: only y changes
        {3, 0.2, 0.25, {1.0, 0.25}},                             // end point: only y changes
        {1, 0.05, 0.2, {0.05, 0.2}}, {1, -0.3, 0.2, {0.0, 0.2}}, // left of the left neighbour
        {1, 0.95, 0.2, {0.9, 0.2}},                              // right of the right neighbour
        {2, 0.1, 0.2, {0.1, 0.2}},                               // exactly on the neighbour
        {2, 0.5, 1.7, {0.5, 1.7}},                               // y is not limited
    };
    for (const Case& c : cases) {
        CBeatCurve curve;
        BuildDefaultCurve(curve);
        std::vector<CurvePoint> expected = PointsOf(curve);
        expected[c.index] = c.expected;
        curve.SetPoint(c.index, c.x, c.y);
        SCOPED_TRACE(testing::Message() << c.index << " " << c.x);
        ExpectPoints(curve, expected);
    }
}

TEST(BeatCurve, IndicesPastTheLastPointAreIgnored)
{
    CBeatCurve curve;
    BuildDefaultCurve(curve);
    const std::vector<CurvePoint> before = PointsOf(curve);
    // These sentinel values show that GetPoint at an out-of-range index writes nothing.
    CurvePoint out = {-7.0, -8.0};
    curve.GetPoint(curve.GetCount(), &out);
    EXPECT_EQ(out.x, -7.0);
    EXPECT_EQ(out.y, -8.0);
    curve.SetPoint(curve.GetCount(), 0.5, 0.5);
    ExpectPoints(curve, before);
}

TEST(BeatCurve, SetConstantAndResetLeaveExactlyTwoPoints)
{
    CBeatCurve curve;
    BuildDefaultCurve(curve);
    const CurvePoint extra = {1.5, 0.9};
    curve.InsertPoint(&extra);
    // SetConstant drops the extra point at 1.5 as well as the inner points.
    curve.SetConstant(0.5);
    ExpectPoints(curve, {{0.0, 0.5}, {1.0, 0.5}});
    EXPECT_EQ(curve.Evaluate(0.3), 0.5);
    BuildDefaultCurve(curve);
    curve.Reset();
    ExpectPoints(curve, {{0.0, 0.0}, {1.0, 0.0}});
}

// A curve holds at most kMaxPoints: inserts and assignments past it are refused and leave it
// as it was; up to it, points added in x order land in that order.
TEST(BeatCurve, HoldsAtMostItsLargestNumberOfPoints)
{
    const int most = CBeatCurve::kMaxPoints;
    std::vector<CurvePoint> points;
    for (int i = 0; i < most; ++i)
        points.push_back({static_cast<double>(i) / (most - 1), (i % 7) / 7.0});
    CBeatCurve curve;
    // A new curve holds two points. This sets the end point's y, and its x stays 1.0, so only the
    // inner points need inserting.
    curve.SetPoint(1, 1.0, points.back().y);
    for (int i = 1; i + 1 < most; ++i)
        curve.InsertPoint(&points[static_cast<size_t>(i)]);
    ExpectPoints(curve, points);

    const CurvePoint extra = {0.5, 1.0};
    curve.InsertPoint(&extra);
    ExpectPoints(curve, points);

    std::vector<CurvePoint> tooMany = points;
    tooMany.insert(tooMany.begin() + 1, extra);
    CBeatCurve assigned;
    // tooMany holds one point past the limit. The Assign is refused, and the new curve keeps its
    // two zero points.
    assigned.Assign(tooMany);
    ExpectPoints(assigned, {{0.0, 0.0}, {1.0, 0.0}});
    assigned.Assign(points);
    ExpectPoints(assigned, points);
}

} // namespace
