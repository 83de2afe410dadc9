/*
 * ReplayScheduleInput reads the same bytes as text with SbgReader and then GnauralReader, and
 * passes each outcome to CheckRead. A refusal must give a reason, and a reason starting "line N"
 * must name a line of the text. An accepted schedule must have a frame count within the mix limit
 * and account lines inside the text. Laid out over no music, half-length music and double-length
 * music, it must give a valid beat curve with beats in [0, 1], valid non-empty lanes, and a mix no
 * shorter than the schedule.
 */
#include "ScheduleFuzzHarness.h"

#include "engine/import/GnauralReader.h"
#include "engine/import/SbgReader.h"
#include "engine/model/CBeatCurve.h"
#include "engine/model/MixUnits.h"

#include <algorithm>

namespace {

// One reader's outcome on the text, checked.
std::string CheckRead(const std::string& text, bool read, const ImportedSchedule& schedule,
                      const std::string& error)
{
    // Lines counts newlines plus one, so text without a newline has one line and a trailing
    // newline adds an empty last line.
    const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n') + 1);
    if (!read) {
        if (error.empty())
            return "refused without a reason";
        if (error.rfind("line ", 0) == 0) {
            // atoi reads the digits after "line "; if there are none it gives 0, which fails the
            // range check.
            const int line = std::atoi(error.c_str() + 5);
            if (line < 1 || line > lines)
                return "refused naming line " + std::to_string(line) + " of " +
                       std::to_string(lines) + ": " + error;
        }
        return std::string();
    }
    if (schedule.frames == 0 || schedule.frames > uint64_t{kMaxMixSeconds} * kOutputRate)
        return "a schedule of " + std::to_string(schedule.frames) + " frames";
    for (const ScheduleAccount::Line& left : schedule.account.left)
        if (left.line < 1 || left.line > lines)
            return "the account names line " + std::to_string(left.line) + ": " + left.text;
    // Music of none, half and double the schedule's length covers both the shorter and the longer
    // case.
    for (const uint64_t music : {uint64_t{0}, schedule.frames / 2, schedule.frames * 2}) {
        const MixDocument mix = LayOutSchedule(schedule, music);
        std::string rule;
        if (!CheckCurvePoints(mix.curve, rule))
            return "the beat curve: " + rule;
        // The condition is negated so that a NaN beat fails too.
        for (const CurvePoint& point : mix.curve)
            if (!(point.y >= 0.0 && point.y <= 1.0))
                return "a beat beyond the curve's range";
        for (const LaneInfo& info : kLaneInfos) {
            const std::vector<CurvePoint>& points = mix.lanes[static_cast<size_t>(info.lane)];
            if (!points.empty() && !CheckLanePoints(info.lane, points, rule))
                return std::string("the ") + info.name + " lane: " + rule;
        }
        // The music plus its tail must reach the schedule's end.
        if (music + mix.settings.tailFrames < schedule.frames)
            return "the mix is shorter than its schedule";
    }
    return std::string();
}

} // namespace

std::string ReplayScheduleInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    ImportedSchedule schedule;
    std::string error;
    bool read = SbgReader().Read(text, "/music", schedule, error);
    if (const std::string fault = CheckRead(text, read, schedule, error); !fault.empty())
        return "SBaGen: " + fault;
    // Resetting the schedule and error keeps the SBaGen result from leaking into the Gnaural
    // check.
    schedule = ImportedSchedule();
    error.clear();
    read = GnauralReader().Read(text, schedule, error);
    if (const std::string fault = CheckRead(text, read, schedule, error); !fault.empty())
        return "Gnaural: " + fault;
    return std::string();
}
