#pragma once

#include "engine/model/CurvePoint.h"

#include <span>
#include <string>
#include <vector>

// Piecewise-linear curve over the mix position 0.0 .. 1.0: the beat curve, and the lanes beside
// it (MixLanes). Points stay in x order (equal x
// makes a vertical step); the start point is always at x = 0.0 and there are never fewer than
// two points. y is not limited here: callers keep it within 0.0 .. 1.0.
class CBeatCurve
{
public:
    // The most points a curve holds: far more than any drawn curve needs, few enough that
    // a curve is read and drawn at once.
    static constexpr int kMaxPoints = 10000;

    CBeatCurve();
    CBeatCurve(const CBeatCurve&) = delete;
    CBeatCurve& operator=(const CBeatCurve&) = delete;

    int GetCount() const;
    // Leaves *out untouched when i is past the last point.
    void GetPoint(int i, CurvePoint* out) const;
    // End points keep their x; an inner point's x is clamped between its neighbours.
    void SetPoint(int i, double x, double y);
    // Goes after every point whose x is <= p->x, but never before the start point. Refused
    // silently once the curve holds kMaxPoints. Points added in x order cost a constant
    // time each: a curve of n points is built in time linear in n.
    void InsertPoint(const CurvePoint* p);
    // Refuses the two end points silently.
    void RemovePoint(int i);
    void Reset();
    // Makes the points exact copies of points; refuses fewer than two or more than
    // kMaxPoints silently. The caller keeps them in x order with the first at x = 0.0.
    void Assign(std::span<const CurvePoint> points);
    void SetConstant(double y);
    // 0.0 outside 0.0 .. 1.0 (and for NaN); at a vertical step the later point wins.
    double Evaluate(double x) const;

private:
    std::vector<CurvePoint> m_points; // in x order; never fewer than two
};

// The rules of a drawn curve's points (x in 0..1 and y, a fraction of kBeatScaleHz, in
// 0..1 each checked where they are read): at least two points, the first at x = 0, the last
// at x = 1 and no other there, x never falling (two points with the same x make a step).
// False with the rule broken in error.
bool CheckCurvePoints(const std::vector<CurvePoint>& points, std::string& error);

// Builds the curve with its own operations: Reset, the start and end points, then each
// inner point in the order given, so two points with the same x make a vertical step.
// The points must pass CheckCurvePoints.
void BuildCurveFromPoints(const std::vector<CurvePoint>& points, CBeatCurve& curve);

// The points of a curve, in order.
std::vector<CurvePoint> CurvePointsOf(const CBeatCurve& curve);
