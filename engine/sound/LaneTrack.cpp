#include "engine/sound/LaneTrack.h"

#include <cmath>

namespace {

double Fraction(double cycles)
{
    return cycles - std::floor(cycles);
}

} // namespace

LaneTrack::LaneTrack(const CBeatCurve& curve, uint32_t totalFrames, uint32_t rate, double scale)
    : m_points(CurvePointsOf(curve)), m_nTotalFrames(totalFrames == 0 ? 1 : totalFrames),
      m_scale(scale)
{
    BuildCurveFromPoints(m_points, m_curve);
    // A unit of x lasts the whole mix: totalFrames / rate seconds; the value is in Hz.
    m_cyclesPerX = static_cast<double>(m_nTotalFrames) / static_cast<double>(rate) * scale;
    m_cycles.assign(m_points.size(), 0.0);
    for (size_t i = 1; i < m_points.size(); ++i) {
        const CurvePoint& a = m_points[i - 1];
        const CurvePoint& b = m_points[i];
        m_cycles[i] = Fraction(m_cycles[i - 1] + (b.x - a.x) * m_cyclesPerX * 0.5 * (a.y + b.y));
    }
}

double LaneTrack::CyclesAt(uint32_t n, int& segment) const
{
    const double x = Position(n);
    const double value = m_curve.EvaluateNear(x, segment);
    // segment is the first point past x: the integral runs from the point before it.
    const auto i = static_cast<size_t>(segment);
    if (i >= m_points.size())
        return m_cycles.back();
    const CurvePoint& a = m_points[i - 1];
    return Fraction(m_cycles[i - 1] + (x - a.x) * m_cyclesPerX * 0.5 * (a.y + value));
}

bool LaneTrack::IsFlat() const
{
    for (const CurvePoint& point : m_points)
        if (point.y != m_points.front().y)
            return false;
    return true;
}
