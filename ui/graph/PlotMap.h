#pragma once

#include "ui/graph/TimeView.h"

#include <QPoint>
#include <QRect>

class CBeatCurve;

// Edges in client pixels, right and bottom being the first column and row past an area.
struct PlotRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    QRect ToQRect() const { return QRect(left, top, right - left, bottom - top); }
};

// Where the curve editor draws what: the plot's pixels against the curve's points and the
// mix's moments, through the zoom. The editor's mouse and keys and its painting read the same
// map, so that a press meets a point where it is drawn.
class PlotMap
{
public:
    // Margins of the plot inside the drawing rectangle; the right one holds the labels.
    static constexpr int kPlotMargin = 8;
    static constexpr int kLabelMargin = 21;
    // The plot's height is a whole number of these rows, as the editor has always been laid
    // out; the beat's lines are drawn at round values (CurvePainter).
    static constexpr int kGridSteps = 8;
    // Time axis: ticks this many pixels high under the plot, the labels under them.
    static constexpr int kTickHeight = 3;
    // The time strip and the scroll bar keep this far from what is above and beside them.
    static constexpr int kStripPadding = 2;

    // musicSeconds: the mix's length, 0 without music.
    PlotMap(const PlotRect& plot, const TimeView& view, double musicSeconds)
        : m_plot(plot), m_view(view), m_musicSeconds(musicSeconds)
    {
    }

    // Truncates toward zero; values far outside any window are held at a bound, so that a
    // curve with wild y values still draws without overflow.
    static int TruncToPixel(double v);
    // The plot inside a drawing rectangle: margins, and a height of whole grid steps.
    static PlotRect PlotIn(const PlotRect& r);

    const PlotRect& Plot() const { return m_plot; }
    // Point i's pixel: the column and row truncated on their own, as the points are drawn.
    QPoint PointPixel(const CBeatCurve& curve, int i) const;
    // Point i's pixel with its position truncated whole, as the hovered point is read.
    QPoint HoveredPointPixel(const CBeatCurve& curve, int i) const;
    // The plot column of a moment of the mix, as a curve point's x maps to it.
    int TimeToPixel(double seconds) const;
    // The share of the mix at a column of the plot.
    double ShareAtColumn(double x) const;

private:
    PlotRect m_plot;
    const TimeView& m_view;
    double m_musicSeconds;
};
