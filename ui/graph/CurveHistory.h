#pragma once

#include "engine/model/CurvePoint.h"

#include <vector>

class CBeatCurve;

// The curve editor's undo and redo, one history for every curve it edits (the beat and the
// lanes): the changed curves' points before each change, and those before each undone change.
// A change is recorded once it is complete (a whole gesture, or several curves set together), so
// one undo takes back one gesture.
class CurveHistory
{
public:
    using Points = std::vector<CurvePoint>;
    // A curve (not owned; it outlives the history) and its points.
    struct Edit
    {
        CBeatCurve* curve;
        Points points;
    };

    // curve has changed from before; a new change drops what could be redone.
    void Record(CBeatCurve& curve, Points before);
    // Several curves have changed together from their points before: one step.
    void Record(std::vector<Edit> before);
    // Puts the curves of the last change back as they were before it (after the last undone
    // change); the curves changed, the first the one to show, none when there is no change.
    std::vector<CBeatCurve*> Undo();
    std::vector<CBeatCurve*> Redo();
    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    void Clear();

private:
    using Change = std::vector<Edit>;
    static std::vector<CBeatCurve*> Step(std::vector<Change>& from, std::vector<Change>& to);

    std::vector<Change> m_undo; // oldest first
    std::vector<Change> m_redo; // most recently undone last
};
