/*
 * Parses curves given on the command line as comma-separated points, each either x:value with x in
 * 0..1 or TIME=value with a time in the mix. ParseCurveArgument reads a beat curve and stores each
 * beat as a share of kBeatScaleHz. ParseLaneArgument reads a lane's curve, checking values against
 * the lane's range; timed points keep their frame in x until LanePointsOver, given the mix's
 * length, turns them into shares of it. Untimed curves are checked by CheckCurvePoints when
 * parsed, timed ones by CheckLanePoints after conversion.
 */
#include "cli/CurveArgument.h"

#include "cli/RenderOptions.h"
#include "engine/model/CBeatCurve.h"
#include "engine/model/MixSettings.h"
#include "engine/model/MixUnits.h"
#include "engine/text/SecondsToHMS.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

bool ParseDecimal(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    const char* end = text.data() + text.size();
    // The fixed format accepts no exponent, so "1e3" stops at 'e' and fails the end check;
    // from_chars also rejects a leading '+' or space.
    const auto result = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

bool ParsePoint(const std::string& item, CurvePoint& point, std::string& error)
{
    // Splits at the first colon, so "0.5:3:4" leaves "3:4" as the beat, which fails.
    const size_t colon = item.find(':');
    double x = 0.0;
    double hz = 0.0;
    if (colon == std::string::npos || !ParseDecimal(item.substr(0, colon), x) ||
        !ParseDecimal(item.substr(colon + 1), hz)) {
        error = "'" + item + "' is not a point of the form x:hz";
        return false;
    }
    if (x < 0.0 || x > 1.0) {
        error = "x of '" + item + "' is outside 0..1";
        return false;
    }
    if (hz < 0.0 || hz > kBeatScaleHz) {
        error = "the beat of '" + item + "' is outside 0..30 Hz";
        return false;
    }
    point.x = x;
    // Stored as a share of the scale: kBeatScaleHz gives 1 and 0 Hz gives 0.
    point.y = hz / kBeatScaleHz;
    return true;
}

// A lane's value within its range.
bool ParseLaneValue(const std::string& item, const std::string& text, Lane lane, double& value,
                    std::string& error)
{
    const DecimalRange& range = InfoOf(lane).range;
    if (!ParseDecimal(text, value)) {
        error = "'" + item + "' is not a point of the form x:value or TIME=value";
        return false;
    }
    if (!range.Holds(value)) {
        char limits[64];
        std::snprintf(limits, sizeof limits, "%g..%g %s", range.low, range.high, range.unit);
        error = "the value of '" + item + "' is outside " + limits;
        return false;
    }
    return true;
}

// The items of a list split at its commas, at most a curve's points.
bool SplitPoints(const std::string& text, std::vector<std::string>& items, std::string& error)
{
    // Counts items from the commas before splitting, so an overlong list fails without building
    // any items.
    const size_t count = static_cast<size_t>(std::count(text.begin(), text.end(), ',')) + 1;
    if (count > static_cast<size_t>(CBeatCurve::kMaxPoints)) {
        error = "a curve holds at most " + std::to_string(CBeatCurve::kMaxPoints) +
                " points, not " + std::to_string(count);
        return false;
    }
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        // When no comma is left, comma - start covers the rest of the text; a trailing comma or an
        // empty text yields an empty item, which then fails to parse as a point.
        items.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos)
            return true;
        start = comma + 1;
    }
}

} // namespace

bool ParseLaneArgument(const std::string& text, Lane lane, LaneArgument& out, std::string& error)
{
    std::vector<std::string> items;
    if (!SplitPoints(text, items, error))
        return false;
    LaneArgument parsed;
    parsed.text = text;
    // The first point decides the form, and every other point must use the same one.
    parsed.timed = items.front().find('=') != std::string::npos;
    for (const std::string& item : items) {
        const size_t equals = item.find('=');
        if ((equals != std::string::npos) != parsed.timed) {
            error = "give every point as x:value or every point as TIME=value, not both ('" + item +
                    "')";
            return false;
        }
        CurvePoint point{};
        if (parsed.timed) {
            uint32_t frame = 0;
            if (!ParseMixTime(item.substr(0, equals), frame)) {
                error = "the time of '" + item + "' is not HH:MM:SS, MM:SS or seconds";
                return false;
            }
            // Times may repeat (a step at that moment) but may not go back.
            if (!parsed.points.empty() && frame < parsed.points.back().x) {
                error = "the points must be given in time order ('" + item + "')";
                return false;
            }
            // x holds the frame number until LanePointsOver divides it by the mix's length.
            point.x = frame;
            if (!ParseLaneValue(item, item.substr(equals + 1), lane, point.y, error))
                return false;
        } else {
            const size_t colon = item.find(':');
            if (colon == std::string::npos || !ParseDecimal(item.substr(0, colon), point.x)) {
                error = "'" + item + "' is not a point of the form x:value or TIME=value";
                return false;
            }
            if (point.x < 0.0 || point.x > 1.0) {
                error = "x of '" + item + "' is outside 0..1";
                return false;
            }
            if (!ParseLaneValue(item, item.substr(colon + 1), lane, point.y, error))
                return false;
        }
        parsed.points.push_back(point);
    }
    // Timed points are checked only after LanePointsOver has turned them into shares of the mix.
    if (!parsed.timed && !CheckCurvePoints(parsed.points, error))
        return false;
    // out changes only on success; a failed parse leaves it as it was.
    out = std::move(parsed);
    return true;
}

bool LanePointsOver(const LaneArgument& argument, Lane lane, uint32_t totalFrames,
                    std::vector<CurvePoint>& points, std::string& error)
{
    if (!argument.timed) {
        points = argument.points;
        return true;
    }
    // Worked example: with 480000 frames in all, a point at frame 240000 gets x 0.5.
    const double total = totalFrames;
    std::vector<CurvePoint> over;
    for (const CurvePoint& point : argument.points) {
        // A point exactly at the end is allowed and gets x 1.
        if (point.x > total) {
            error = FormatHMS(static_cast<int>(point.x / kOutputRate)) +
                    " is past the end of the mix, which lasts " +
                    FormatHMS(static_cast<int>(totalFrames / kOutputRate));
            return false;
        }
        over.push_back({point.x / total, point.y});
    }
    // Held from the start and to the end where no point stands there.
    if (over.front().x > 0.0)
        over.insert(over.begin(), {0.0, over.front().y});
    if (over.back().x < 1.0)
        over.push_back({1.0, over.back().y});
    // Points at the end but the last are the step into the last value, just before the end.
    for (size_t i = 0; i + 1 < over.size(); ++i)
        if (over[i].x == 1.0)
            over[i].x = std::nextafter(1.0, 0.0);
    if (!CheckLanePoints(lane, over, error))
        return false;
    points = std::move(over);
    return true;
}

bool ParseCurveArgument(const std::string& text, std::vector<CurvePoint>& points,
                        std::string& error)
{
    // Cleared first; on failure points holds the items parsed before the bad one.
    points.clear();
    std::vector<std::string> items;
    if (!SplitPoints(text, items, error))
        return false;
    for (const std::string& item : items) {
        CurvePoint point{};
        if (!ParsePoint(item, point, error))
            return false;
        points.push_back(point);
    }
    return CheckCurvePoints(points, error);
}
