#include "engine/import/ImportedSchedule.h"

#include "engine/model/MixUnits.h"

#include <algorithm>

namespace {

std::vector<CurvePoint> Over(const std::vector<TimedPoint>& points, uint64_t total, double scale)
{
    std::vector<CurvePoint> curve;
    curve.reserve(points.size() + 1);
    for (const TimedPoint& point : points)
        curve.push_back(
            {static_cast<double>(point.frame) / static_cast<double>(total), point.value / scale});
    // The music runs on past the schedule: its last values hold. Else the end holds one point,
    // the value as the end is reached.
    if (!curve.empty() && curve.back().x < 1.0)
        curve.push_back({1.0, curve.back().y});
    while (curve.size() > 2 && curve[curve.size() - 2].x == curve.back().x)
        curve.pop_back();
    return curve;
}

} // namespace

std::vector<TimedPoint> TidyPoints(const std::vector<TimedPoint>& points)
{
    std::vector<TimedPoint> tidy;
    for (const TimedPoint& point : points) {
        // A third point at one time: the middle one is never heard.
        const size_t n = tidy.size();
        if (n >= 2 && tidy[n - 1].frame == point.frame && tidy[n - 2].frame == point.frame)
            tidy.pop_back();
        // A value held over three points: the middle one says nothing.
        else if (n >= 2 && tidy[n - 1].value == point.value && tidy[n - 2].value == point.value)
            tidy.pop_back();
        if (!tidy.empty() && tidy.back().frame == point.frame && tidy.back().value == point.value)
            continue;
        tidy.push_back(point);
    }
    // The start holds one point: the value from the start.
    while (tidy.size() > 2 && tidy[1].frame == tidy[0].frame)
        tidy.erase(tidy.begin());
    return tidy;
}

MixDocument LayOutSchedule(const ImportedSchedule& schedule, uint64_t musicFrames)
{
    MixDocument mix;
    mix.playlist = schedule.music;
    mix.settings = schedule.settings;
    const uint64_t total = std::max<uint64_t>({schedule.frames, musicFrames, 1});
    mix.settings.tailFrames =
        static_cast<uint32_t>(std::min<uint64_t>(total - musicFrames, kMaxTailFrames));
    mix.settings.beatMode = BeatMode::Graph;
    mix.curve = Over(schedule.beat, total, kBeatScaleHz);
    for (const LaneInfo& info : kLaneInfos)
        mix.lanes[static_cast<size_t>(info.lane)] =
            Over(schedule.lanes[static_cast<size_t>(info.lane)], total, 1.0);
    return mix;
}
