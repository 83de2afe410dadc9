#pragma once

#include "ui/graph/EnvelopeWorker.h"

#include <QObject>

#include <vector>

class CurveMusic;
class TimeView;

// The music's level the curve editor draws beneath the curve, one value a column of the whole
// mix: worked out (EnvelopeWorker) for as many columns as the plot shows the mix in at its
// zoom, again when that number changes, and dropped with the music it belongs to. While a
// render takes the cores, none is worked out.
class CurveEnvelope : public QObject
{
    Q_OBJECT

public:
    explicit CurveEnvelope(QObject* parent = nullptr);

    // The music changed: the levels go, and a result still on its way for the music before.
    void Drop();
    // The levels of music for `columns` columns are wanted: asked for unless they are at hand
    // or on their way, or paused.
    void Want(const CurveMusic& music, int columns);
    // A render runs: the work going on stops (the parts of it worked out so far are kept) and
    // none is asked for until Resume.
    void Pause();
    void Resume() { m_bPaused = false; }

    // The level at each column (0 .. 32768); empty until worked out.
    const std::vector<int>& Levels() const { return m_levels; }

    // The columns of the whole mix for a plot `width` pixels wide showing `view` of it.
    static int ColumnsFor(int width, const TimeView& view);

signals:
    // New levels: right but for the cross-fades still being read, or final.
    void Changed(bool final);

private:
    void OnLevels(const std::vector<int>& levels, bool final);

    EnvelopeWorker m_worker;
    std::vector<int> m_levels;
    int m_nColumns = -1; // the columns the levels are worked out for, or are being
    bool m_bPaused = false;
};
