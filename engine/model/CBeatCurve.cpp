/*
 * Holds a piecewise-linear curve over x in 0 to 1, kept as points that Reset sets to (0, 0) and
 * (1, 0). SetPoint pins the end points' x and clamps an inner point's x between its neighbours.
 * InsertPoint adds in x order up to kMaxPoints, RemovePoint spares the two ends, and Evaluate
 * interpolates. The free functions check a point list, build a curve from a checked list, and read
 * a curve's points back.
 */
#include "engine/model/CBeatCurve.h"

#include <algorithm>

CBeatCurve::CBeatCurve()
{
    Reset();
}

int CBeatCurve::GetCount() const
{
    return static_cast<int>(m_points.size());
}

void CBeatCurve::GetPoint(int i, CurvePoint* out) const
{
    // An index at or past the count leaves *out unchanged.
    if (i >= GetCount()) {
        return;
    }
    *out = m_points[static_cast<size_t>(i)];
}

void CBeatCurve::SetPoint(int i, double x, double y)
{
    const int count = GetCount();
    if (i >= count) {
        return;
    }
    const auto at = static_cast<size_t>(i);
    // The end points keep their x, so only their y can change.
    if (i == 0 || i == count - 1) {
        x = m_points[at].x;
    } else {
        // Equal x is allowed: with neighbours at 0.2 and 0.5, x = 0.7 becomes 0.5 and makes a
        // vertical step.
        if (x <= m_points[at - 1].x) {
            x = m_points[at - 1].x;
        }
        if (x >= m_points[at + 1].x) {
            x = m_points[at + 1].x;
        }
    }
    m_points[at].x = x;
    m_points[at].y = y;
}

void CBeatCurve::InsertPoint(const CurvePoint* p)
{
    if (GetCount() >= kMaxPoints) {
        return;
    }
    // Searched from the end, where a curve being built adds its points; in x order the first
    // point past p->x is the same found from either side.
    size_t at = m_points.size();
    // A point whose x equals existing ones goes after them. The search never goes below index 1,
    // so the first point stays first.
    while (at > 1 && !(m_points[at - 1].x <= p->x)) {
        --at;
    }
    m_points.insert(m_points.begin() + static_cast<std::ptrdiff_t>(at), *p);
}

void CBeatCurve::RemovePoint(int i)
{
    // The first and last points are never removed, so a curve keeps at least two.
    if (i <= 0 || i >= GetCount() - 1) {
        return;
    }
    m_points.erase(m_points.begin() + i);
}

void CBeatCurve::Reset()
{
    m_points.assign({{0.0, 0.0}, {1.0, 0.0}});
}

void CBeatCurve::Assign(std::span<const CurvePoint> points)
{
    // A list of the wrong size leaves the curve unchanged. Its order is not checked here.
    if (points.size() < 2 || points.size() > static_cast<size_t>(kMaxPoints))
        return;
    m_points.assign(points.begin(), points.end());
}

void CBeatCurve::SetConstant(double y)
{
    Reset();
    SetPoint(0, 0.0, y);
    SetPoint(1, 1.0, y);
}

double CBeatCurve::Evaluate(double x) const
{
    // An x outside 0 to 1, or NaN, reads as 0.
    if (!(x >= 0.0 && x <= 1.0)) {
        return 0.0;
    }
    const int count = GetCount();
    int i = 1;
    // Finds the first point past x. For points (0, 0), (0.5, 1) and (1, 0), x = 0.25 stops at i =
    // 1 and gives 0 + 0.25 / 0.5 × 1 = 0.5.
    while (i < count && !(m_points[static_cast<size_t>(i)].x > x)) {
        ++i;
    }
    // At x = 1 no point lies past x, so the last y is returned without dividing by a zero width.
    if (i == count) {
        return m_points.back().y;
    }
    const CurvePoint& a = m_points[static_cast<size_t>(i - 1)];
    const CurvePoint& b = m_points[static_cast<size_t>(i)];
    return a.y + (x - a.x) / (b.x - a.x) * (b.y - a.y);
}

bool CheckCurvePoints(const std::vector<CurvePoint>& points, std::string& error)
{
    if (points.size() < 2) {
        error = "a curve needs at least a start point and an end point";
        return false;
    }
    if (points.front().x != 0.0 || points.back().x != 1.0) {
        error = "a curve starts at x = 0 and ends at x = 1";
        return false;
    }
    for (size_t i = 1; i < points.size(); ++i) {
        if (points[i].x < points[i - 1].x) {
            error = "the points must be given in x order";
            return false;
        }
        // A second point at x = 1 would leave the end point past any interpolation.
        if (i + 1 < points.size() && points[i].x == 1.0) {
            error = "only the end point may lie at x = 1";
            return false;
        }
    }
    return true;
}

void BuildCurveFromPoints(const std::vector<CurvePoint>& points, CBeatCurve& curve)
{
    curve.Reset();
    // The ends are set first, then the inner points are inserted in order. Past kMaxPoints, the
    // rest are dropped silently.
    curve.SetPoint(0, 0.0, points.front().y);
    curve.SetPoint(1, 1.0, points.back().y);
    for (size_t i = 1; i + 1 < points.size(); ++i)
        curve.InsertPoint(&points[i]);
}

std::vector<CurvePoint> CurvePointsOf(const CBeatCurve& curve)
{
    std::vector<CurvePoint> points(static_cast<size_t>(curve.GetCount()));
    for (int i = 0; i < curve.GetCount(); ++i)
        curve.GetPoint(i, &points[static_cast<size_t>(i)]);
    return points;
}
