#include "ui/graph/CurveHistory.h"

#include "engine/model/CBeatCurve.h"
#include "engine/model/MixSettings.h"

#include <utility>

void CurveHistory::Record(CBeatCurve& curve, Points before)
{
    m_undo.push_back({&curve, std::move(before)});
    m_redo.clear();
}

CBeatCurve* CurveHistory::Undo()
{
    return Step(m_undo, m_redo);
}

CBeatCurve* CurveHistory::Redo()
{
    return Step(m_redo, m_undo);
}

void CurveHistory::Clear()
{
    m_undo.clear();
    m_redo.clear();
}

CBeatCurve* CurveHistory::Step(std::vector<Change>& from, std::vector<Change>& to)
{
    if (from.empty())
        return nullptr;
    CBeatCurve* curve = from.back().curve;
    to.push_back({curve, CurvePointsOf(*curve)});
    curve->Assign(from.back().points);
    from.pop_back();
    return curve;
}
