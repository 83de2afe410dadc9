#pragma once

#include "engine/model/CurvePoint.h"
#include "engine/model/MixLanes.h"
#include "engine/model/MixSettings.h"

#include <cstdint>

#include <string>
#include <vector>

// Parses "x:hz,x:hz,...": decimal points in x order from x = 0 to x = 1, hz from 0 to
// 30; inner points lie below x = 1. The points come back with y = hz / 30. False with
// an explanation in error when the text does not follow these rules.
bool ParseCurveArgument(const std::string& text, std::vector<CurvePoint>& points,
                        std::string& error);

// A lane as --carrier-curve and the like give it: "x:value,..." as --curve takes points, or
// "TIME=value,..." with times of the mix ([[H:]MM:]SS or seconds, ParseMixTime), never both in
// one lane. Times are turned into x once the mix's length is known (LanePointsOver).
struct LaneArgument
{
    std::string text;               // as given, empty when the lane was not given
    bool timed = false;             // TIME=value points
    std::vector<CurvePoint> points; // x:value points; with times, x holds the frame
};

// Parses a lane's text: its points in order, each value in the lane's range. False with an
// explanation in error.
bool ParseLaneArgument(const std::string& text, Lane lane, LaneArgument& out, std::string& error);

// The lane's points over a mix of totalFrames: x:value points as they are; times as x, the
// first value held from the start and the last to the end where they are not given there. A
// time past the mix's end is refused naming the mix's length. False with the reason in error.
bool LanePointsOver(const LaneArgument& argument, Lane lane, uint32_t totalFrames,
                    std::vector<CurvePoint>& points, std::string& error);
