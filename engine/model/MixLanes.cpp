/*
 * Looks up the lane table, checks lane points against a lane's range and keeps a mix's lanes as
 * curves. A curve is built only for a lane with at least two points; a null curve means the lane
 * is flat at its setting. LanePoints carries the points in and out in lane order, so SetAll and
 * Points round-trip through the curves. ShapeFades works on LanePoints before they reach MixLanes,
 * folding the fade gains into the tone and music lanes' points.
 */
#include "engine/model/MixLanes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

const LaneInfo& InfoOf(Lane lane)
{
    // Indexes by the enum's value, so kLaneInfos must list the lanes in the enum's order.
    return kLaneInfos[static_cast<size_t>(lane)];
}

std::optional<Lane> LaneNamed(std::string_view name)
{
    // Exact, case-sensitive match against the table's names; an unknown name gives nullopt.
    for (const LaneInfo& info : kLaneInfos)
        if (name == info.name)
            return info.lane;
    return std::nullopt;
}

double LaneSetting(Lane lane, const ToneSound& sound)
{
    switch (lane) {
    case Lane::Carrier:
        return sound.carrierHz;
    case Lane::Noise:
        return sound.noiseLevel;
    case Lane::Tone:
    case Lane::Music:
        break;
    }
    // Tone and Music are percentages, so flat means full level.
    return 100.0;
}

bool CheckLanePoints(Lane lane, const std::vector<CurvePoint>& points, std::string& error)
{
    if (!CheckCurvePoints(points, error))
        return false;
    if (points.size() > static_cast<size_t>(CBeatCurve::kMaxPoints)) {
        error = "a curve holds at most " + std::to_string(CBeatCurve::kMaxPoints) + " points";
        return false;
    }
    const DecimalRange& range = InfoOf(lane).range;
    for (const CurvePoint& point : points) {
        // A tone lane point at 120, for example, fails with "a value must be from 0 to 100
        // percent, not 120".
        if (!range.Holds(point.y)) {
            char text[96];
            std::snprintf(text, sizeof text, "a value must be from %g to %g %s, not %g", range.low,
                          range.high, range.unit, point.y);
            error = text;
            return false;
        }
    }
    return true;
}

void MixLanes::Set(Lane lane, const std::vector<CurvePoint>& points)
{
    std::unique_ptr<CBeatCurve>& curve = m_curves[Index(lane)];
    // A single point makes no curve either: it leaves the lane flat, as empty points do.
    if (points.size() < 2) {
        curve.reset();
        return;
    }
    // An existing curve is rebuilt in place, so a pointer Get returned earlier still points at
    // this lane's curve.
    if (curve == nullptr)
        curve = std::make_unique<CBeatCurve>();
    BuildCurveFromPoints(points, *curve);
}

void MixLanes::SetAll(const LanePoints& lanes)
{
    for (const LaneInfo& info : kLaneInfos)
        Set(info.lane, lanes[Index(info.lane)]);
}

LanePoints MixLanes::Points() const
{
    LanePoints points;
    // A null curve leaves its lane's vector empty, the form a flat lane takes in the mix document.
    for (size_t i = 0; i < m_curves.size(); ++i)
        if (m_curves[i] != nullptr)
            points[i] = CurvePointsOf(*m_curves[i]);
    return points;
}

bool MixLanes::AnySet() const
{
    for (const auto& curve : m_curves)
        if (curve != nullptr)
            return true;
    return false;
}

void ShapeFades(LanePoints& lanes, const ToneSound& sound, uint32_t totalFrames, uint32_t fadeIn,
                uint32_t fadeOut)
{
    if (totalFrames == 0 || (fadeIn == 0 && fadeOut == 0))
        return;
    // Points a fade is laid out with: enough that the straight pieces between them stay within
    // a tenth of a dB of the shape but near silence.
    constexpr int kFadePoints = 48;
    // Fade lengths become fractions of the mix, clamped to it: 441000 frames of a 4410000-frame
    // mix give 0.1.
    const double total = totalFrames;
    const double in = std::min<double>(fadeIn, total) / total;
    const double out = std::min<double>(fadeOut, total) / total;
    // The two factors multiply where the fades overlap; halfway through a fade in of 0.1, at x =
    // 0.05, the gain is 0.5^(5/3), about 0.31.
    const auto gain = [&](double x) {
        double g = 1.0;
        if (in > 0.0 && x < in)
            g *= std::pow(x / in, 5.0 / 3.0);
        if (out > 0.0 && x > 1.0 - out)
            g *= std::pow(std::max(0.0, 1.0 - x) / out, 5.0 / 3.0);
        return g;
    };
    std::vector<double> shape;
    // Each fade contributes 49 evenly spaced positions across its span: 0 .. in, and 1 - out .. 1.
    for (int k = 0; k <= kFadePoints; ++k) {
        if (in > 0.0)
            shape.push_back(in * k / kFadePoints);
        if (out > 0.0)
            shape.push_back(1.0 - out + out * k / kFadePoints);
    }
    for (const Lane lane : {Lane::Tone, Lane::Music}) {
        std::vector<CurvePoint>& points = lanes[static_cast<size_t>(lane)];
        if (points.empty())
            points = {{0.0, LaneSetting(lane, sound)}, {1.0, LaneSetting(lane, sound)}};
        CBeatCurve curve;
        BuildCurveFromPoints(points, curve);
        // The lane's own points, and the fade's where the lane has none.
        std::vector<CurvePoint> shaped;
        size_t next = 0;
        std::vector<double> xs = shape;
        std::sort(xs.begin(), xs.end());
        // Merges the sorted fade positions into the lane's points. Every lane point at or before x
        // goes in first. A fade point then takes the curve's value at x, unless a point already
        // sits at x or x is 0 or 1, where only the lane's own point stays.
        for (const double x : xs) {
            while (next < points.size() && points[next].x <= x) {
                shaped.push_back(points[next]);
                ++next;
            }
            if (x > 0.0 && x < 1.0 && (shaped.empty() || shaped.back().x != x))
                shaped.push_back({x, curve.Evaluate(x)});
        }
        for (; next < points.size(); ++next)
            shaped.push_back(points[next]);
        for (CurvePoint& point : shaped)
            point.y *= gain(point.x);
        if (shaped.size() > static_cast<size_t>(CBeatCurve::kMaxPoints))
            continue; // a lane already full keeps its points
        points = std::move(shaped);
    }
}
