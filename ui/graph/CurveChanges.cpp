#include "ui/graph/CurveChanges.h"

#include "engine/model/CBeatCurve.h"
#include "engine/model/MixSettings.h"

#include <utility>

bool CurveChanges::SetFlatLevel(double y)
{
    if (!m_curve)
        return false;
    const bool join = m_flatStepOpen;
    std::vector<CurvePoint> before = CurvePointsOf(*m_curve);
    m_curve->SetConstant(y);
    const bool changed = join ? CurvePointsOf(*m_curve) != before : Record(std::move(before));
    if (changed)
        m_flatStepOpen = true; // after Record, which closes the previous step
    return changed;
}

bool CurveChanges::Replace(std::span<const CurvePoint> points)
{
    if (!m_curve)
        return false;
    std::vector<CurvePoint> before = CurvePointsOf(*m_curve);
    m_curve->Assign(points);
    return Record(std::move(before));
}

bool CurveChanges::Step(bool undo)
{
    if (!m_curve)
        return false;
    m_flatStepOpen = false;
    return undo ? m_history.Undo(*m_curve) : m_history.Redo(*m_curve);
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
    return m_curve && Record(std::move(m_gestureStart));
}

bool CurveChanges::Record(std::vector<CurvePoint> before)
{
    if (CurvePointsOf(*m_curve) == before)
        return false;
    m_history.Record(std::move(before));
    m_flatStepOpen = false;
    return true;
}
