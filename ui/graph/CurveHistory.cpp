#include "ui/graph/CurveHistory.h"

#include "engine/model/CBeatCurve.h"
#include "engine/model/MixSettings.h"

#include <utility>

void CurveHistory::Record(Points before)
{
    m_undo.push_back(std::move(before));
    m_redo.clear();
}

bool CurveHistory::Undo(CBeatCurve& curve)
{
    return Step(m_undo, m_redo, curve);
}

bool CurveHistory::Redo(CBeatCurve& curve)
{
    return Step(m_redo, m_undo, curve);
}

void CurveHistory::Clear()
{
    m_undo.clear();
    m_redo.clear();
}

bool CurveHistory::Step(std::vector<Points>& from, std::vector<Points>& to, CBeatCurve& curve)
{
    if (from.empty())
        return false;
    to.push_back(CurvePointsOf(curve));
    curve.Assign(from.back());
    from.pop_back();
    return true;
}
