#pragma once

#include "engine/model/CurvePoint.h"

#include <vector>

class CBeatCurve;

// The curve editor's undo and redo, one history for every curve it edits (the beat and the
// lanes): the changed curve's points before each change, and those before each undone change.
// A change is recorded once it is complete (a whole gesture), so one undo takes back one gesture.
class CurveHistory
{
public:
    using Points = std::vector<CurvePoint>;

    // curve (not owned; it outlives the history) has changed from before; a new change drops
    // what could be redone.
    void Record(CBeatCurve& curve, Points before);
    // Puts the curve of the last change back as it was before it (after the last undone
    // change); the curve changed, null when there is none.
    CBeatCurve* Undo();
    CBeatCurve* Redo();
    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    void Clear();

private:
    struct Change
    {
        CBeatCurve* curve;
        Points points;
    };
    static CBeatCurve* Step(std::vector<Change>& from, std::vector<Change>& to);

    std::vector<Change> m_undo; // oldest first
    std::vector<Change> m_redo; // most recently undone last
};
