#pragma once

#include "engine/import/ScheduleAccount.h"
#include "engine/model/MixFile.h"
#include "engine/model/MixLanes.h"
#include "engine/model/MixSettings.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A value of a schedule at an output frame counted from the schedule's start.
struct TimedPoint
{
    uint64_t frame;
    double value;
};

// A schedule read from another program's file, before it is laid over the length of its music:
// the music files, the settings the file chose, the beat (Hz) and the lanes (in their units) as
// points at frames, and the account of the import.
struct ImportedSchedule
{
    std::vector<std::string> music; // full paths, in order
    MixSettings settings;
    uint64_t frames = 0; // the schedule's length
    std::vector<TimedPoint> beat;
    // In the order of kLaneInfos; empty for a lane flat at its setting.
    std::array<std::vector<TimedPoint>, kLaneCount> lanes;
    ScheduleAccount account;
};

// The mix of a schedule whose music lasts musicFrames (TotalMixFrames of its entries): as long
// as the longer of the two, a tail covering the tone after the music; every point at its
// frame's share of that length, and the last values held to the end.
MixDocument LayOutSchedule(const ImportedSchedule& schedule, uint64_t musicFrames);

// Points of a value over time, as steps and straight slides lay them out, made ready to be a
// curve: one point at the start, at most two at one time after it (a step), and none in the
// middle of a stretch where the value holds. Frames ascend.
std::vector<TimedPoint> TidyPoints(const std::vector<TimedPoint>& points);
