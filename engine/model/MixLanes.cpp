#include "engine/model/MixLanes.h"

#include <cstdio>

const LaneInfo& InfoOf(Lane lane)
{
    return kLaneInfos[static_cast<size_t>(lane)];
}

std::optional<Lane> LaneNamed(std::string_view name)
{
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
    if (points.size() < 2) {
        curve.reset();
        return;
    }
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
