#include "engine/model/MixLanes.h"
#include "engine/model/CBeatCurve.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

// The fades are shapes on the tone's and the music's lanes: silence at the very start and end,
// the lane as it was past them, and between a loudness that moves evenly (the amplitude the
// fraction to the power 5/3); the carrier and the noise stay as they were.
TEST(MixLanes, FadesShapeTheToneAndTheMusicLanes)
{
    const uint32_t total = 44100 * 100;
    ToneSound sound;
    LanePoints lanes;
    lanes[static_cast<size_t>(Lane::Music)] = {{0.0, 80.0}, {0.5, 80.0}, {0.5, 40.0}, {1.0, 40.0}};
    lanes[static_cast<size_t>(Lane::Carrier)] = {{0.0, 150.0}, {1.0, 90.0}};
    const LanePoints before = lanes;
    ShapeFades(lanes, sound, total, 44100 * 10, 44100 * 20);
    EXPECT_EQ(lanes[static_cast<size_t>(Lane::Carrier)],
              before[static_cast<size_t>(Lane::Carrier)]);
    EXPECT_TRUE(lanes[static_cast<size_t>(Lane::Noise)].empty());
    struct Case
    {
        Lane lane;
        double x;
        double value;
    };
    const Case cases[] = {
        {Lane::Music, 0.0, 0.0},
        {Lane::Music, 0.05, 80.0 * std::pow(0.5, 5.0 / 3.0)},
        {Lane::Music, 0.3, 80.0},
        {Lane::Music, 0.5, 40.0}, // the lane's own step, kept
        {Lane::Music, 0.9, 40.0 * std::pow(0.5, 5.0 / 3.0)},
        {Lane::Music, 1.0, 0.0},
        {Lane::Tone, 0.0, 0.0},
        {Lane::Tone, 0.6, 100.0},
        {Lane::Tone, 0.85, 100.0 * std::pow(0.75, 5.0 / 3.0)},
        {Lane::Tone, 1.0, 0.0},
    };
    for (const Case& c : cases) {
        std::string error;
        const std::vector<CurvePoint>& points = lanes[static_cast<size_t>(c.lane)];
        ASSERT_TRUE(CheckLanePoints(c.lane, points, error)) << error;
        CBeatCurve curve;
        BuildCurveFromPoints(points, curve);
        EXPECT_NEAR(curve.Evaluate(c.x), c.value, 1e-9) << InfoOf(c.lane).name << " at " << c.x;
    }
}

} // namespace
