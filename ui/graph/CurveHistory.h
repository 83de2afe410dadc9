#pragma once

#include "engine/model/CurvePoint.h"

#include <vector>

class CBeatCurve;

// The curve editor's undo and redo: the curve's points before each change, and those before
// each undone change. A change is recorded once it is complete (a whole gesture), so one
// undo takes back one gesture.
class CurveHistory
{
public:
    using Points = std::vector<CurvePoint>;

    // The curve has changed from before; a new change drops what could be redone.
    void Record(Points before);
    // Puts the curve back as it was before the last change (after the last undone change);
    // false when there is none.
    bool Undo(CBeatCurve& curve);
    bool Redo(CBeatCurve& curve);
    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    void Clear();

private:
    static bool Step(std::vector<Points>& from, std::vector<Points>& to, CBeatCurve& curve);

    std::vector<Points> m_undo; // oldest first
    std::vector<Points> m_redo; // most recently undone last
};
