#include "cli/CurveArgument.h"

#include "engine/model/CBeatCurve.h"
#include "engine/model/MixSettings.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

bool ParseDecimal(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

bool ParsePoint(const std::string& item, CurvePoint& point, std::string& error)
{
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
    point.y = hz / kBeatScaleHz;
    return true;
}

} // namespace

bool ParseCurveArgument(const std::string& text, std::vector<CurvePoint>& points,
                        std::string& error)
{
    points.clear();
    const size_t count = static_cast<size_t>(std::count(text.begin(), text.end(), ',')) + 1;
    if (count > static_cast<size_t>(CBeatCurve::kMaxPoints)) {
        error = "a curve holds at most " + std::to_string(CBeatCurve::kMaxPoints) +
                " points, not " + std::to_string(count);
        return false;
    }
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        CurvePoint point{};
        if (!ParsePoint(text.substr(start, comma - start), point, error))
            return false;
        points.push_back(point);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return CheckCurvePoints(points, error);
}
