#pragma once

#include "engine/model/CurvePoint.h"
#include "ui/graph/CurveHistory.h"

#include <span>
#include <vector>

class CBeatCurve;

// The curve editor's changes of its curves as steps of one undo history: a whole gesture (from
// its start to its end) on the curve shown is one step, a replaced curve one, curves replaced
// together one, and flat levels set one after the other join into one. Each call that may change a
// curve returns true when it did.
class CurveChanges
{
public:
    // The curve gestures change from now on (not owned); null for none, when nothing changes.
    void SetCurve(CBeatCurve* curve) { m_curve = curve; }

    bool SetFlatLevel(CBeatCurve& curve, double y);
    bool Replace(CBeatCurve& curve, std::span<const CurvePoint> points);
    // Makes each curve its points, as one step; true when any changed.
    bool Replace(std::span<const CurveHistory::Edit> edits);
    // Takes back (or redoes) the last step, whichever curves it changed; those curves, the
    // first the one to show, none for no step.
    std::vector<CBeatCurve*> Step(bool undo);
    void Clear();

    // A gesture runs from a press to its release; the curve is compared at its end.
    void BeginGesture();
    bool EndGesture();

private:
    // Records before as one step when curve now differs from it.
    bool Record(CBeatCurve& curve, std::vector<CurvePoint> before);

    CBeatCurve* m_curve = nullptr;
    CurveHistory m_history;
    std::vector<CurvePoint> m_gestureStart; // the points at the press
    bool m_gestureOpen = false;
    bool m_flatStepOpen = false; // the last step is a flat level: more flat levels join it
};
