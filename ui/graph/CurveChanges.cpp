/*
 * Turns the curve editor's edits into undo steps on a CurveHistory. Each edit snapshots the points
 * before it and applies the change. It then records the snapshot only when the points came out
 * different. A gesture keeps its start points from press to release. Flat levels set one after
 * another share a step through m_flatStepOpen, which any other recorded step, undo, redo or clear
 * closes.
 */
#include "ui/graph/CurveChanges.h"

#include "engine/model/CBeatCurve.h"
#include "engine/model/MixSettings.h"

#include <utility>

bool CurveChanges::SetFlatLevel(CBeatCurve& curve, double y)
{
    const bool join = m_flatStepOpen;
    std::vector<CurvePoint> before = CurvePointsOf(curve);
    curve.SetConstant(y);
    // Joined, the snapshot already recorded stays the step's before, and only whether this level
    // changed anything is reported: levels 0.2 then 0.4 make one step, undone to the points before
    // 0.2.
    const bool changed = join ? CurvePointsOf(curve) != before : Record(curve, std::move(before));
    if (changed)
        m_flatStepOpen = true; // after Record, which closes the previous step
    return changed;
}

bool CurveChanges::Replace(CBeatCurve& curve, std::span<const CurvePoint> points)
{
    std::vector<CurvePoint> before = CurvePointsOf(curve);
    curve.Assign(points);
    return Record(curve, std::move(before));
}

bool CurveChanges::Replace(std::span<const CurveHistory::Edit> edits)
{
    std::vector<CurveHistory::Edit> before;
    for (const CurveHistory::Edit& edit : edits) {
        std::vector<CurvePoint> was = CurvePointsOf(*edit.curve);
        edit.curve->Assign(edit.points);
        // Curves that come out unchanged are left out of the step, so an all-unchanged call
        // records nothing.
        if (CurvePointsOf(*edit.curve) != was)
            before.push_back({edit.curve, std::move(was)});
    }
    if (before.empty())
        return false;
    m_history.Record(std::move(before));
    m_flatStepOpen = false;
    return true;
}

std::vector<CBeatCurve*> CurveChanges::Step(bool undo)
{
    m_flatStepOpen = false;
    return undo ? m_history.Undo() : m_history.Redo();
}

void CurveChanges::Clear()
{
    m_history.Clear();
    m_flatStepOpen = false;
}

void CurveChanges::BeginGesture()
{
    if (!m_curve)
        return;
    m_gestureStart = CurvePointsOf(*m_curve);
    m_gestureOpen = true;
}

bool CurveChanges::EndGesture()
{
    if (!m_gestureOpen)
        return false;
    m_gestureOpen = false;
    return m_curve && Record(*m_curve, std::move(m_gestureStart));
}

bool CurveChanges::Record(CBeatCurve& curve, std::vector<CurvePoint> before)
{
    if (CurvePointsOf(curve) == before)
        return false;
    m_history.Record(curve, std::move(before));
    m_flatStepOpen = false;
    return true;
}
