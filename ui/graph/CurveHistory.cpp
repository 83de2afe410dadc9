/*
 * Keeps two stacks of steps, each a list of curves with their points from before the step. Undo
 * and redo move the top step from one stack to the other, swapping each curve's points.
 */
#include "ui/graph/CurveHistory.h"

#include "engine/model/CBeatCurve.h"
#include "engine/model/MixSettings.h"

#include <utility>

void CurveHistory::Record(CBeatCurve& curve, Points before)
{
    std::vector<Edit> change;
    change.push_back({&curve, std::move(before)});
    Record(std::move(change));
}

void CurveHistory::Record(std::vector<Edit> before)
{
    // An empty change adds no step and keeps what could be redone.
    if (before.empty())
        return;
    m_undo.push_back(std::move(before));
    m_redo.clear();
}

std::vector<CBeatCurve*> CurveHistory::Undo()
{
    return Step(m_undo, m_redo);
}

std::vector<CBeatCurve*> CurveHistory::Redo()
{
    return Step(m_redo, m_undo);
}

void CurveHistory::Clear()
{
    m_undo.clear();
    m_redo.clear();
}

std::vector<CBeatCurve*> CurveHistory::Step(std::vector<Change>& from, std::vector<Change>& to)
{
    std::vector<CBeatCurve*> curves;
    if (from.empty())
        return curves;
    Change back;
    for (Edit& edit : from.back()) {
        // The points as they are now are saved before assigning, so the opposite stack can put
        // them back.
        back.push_back({edit.curve, CurvePointsOf(*edit.curve)});
        edit.curve->Assign(edit.points);
        curves.push_back(edit.curve);
    }
    to.push_back(std::move(back));
    from.pop_back();
    return curves;
}
