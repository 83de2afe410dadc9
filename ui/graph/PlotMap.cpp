/*
 * Maps between curve points and plot pixels through the zoom's TimeView, using TruncToPixel so
 * that extreme values stay within int.
 */
#include "ui/graph/PlotMap.h"

#include "engine/model/CBeatCurve.h"

int PlotMap::TruncToPixel(double v)
{
    constexpr double kLimit = 1 << 20;
    // Written as a negated comparison so that a NaN also lands on the lower bound.
    if (!(v > -kLimit))
        return -static_cast<int>(kLimit);
    if (v > kLimit)
        return static_cast<int>(kLimit);
    return static_cast<int>(v);
}

PlotRect PlotMap::PlotIn(const PlotRect& r)
{
    // Example: a rectangle 203 pixels tall leaves 187 after the margins, which gives 23 per step,
    // so the plot is 184 high and 3 rows go unused.
    const int step = (r.bottom - r.top - 2 * kPlotMargin) / kGridSteps;
    return PlotRect{r.left + kPlotMargin, r.top + kPlotMargin, r.right - kLabelMargin,
                    r.top + kPlotMargin + kGridSteps * step};
}

QPoint PlotMap::PointPixel(const CBeatCurve& curve, int i) const
{
    CurvePoint point{0.0, 0.0};
    curve.GetPoint(i, &point);
    return QPoint(m_plot.left + TruncToPixel(m_plot.Width() * m_view.FractionOf(point.x)),
                  m_plot.bottom - TruncToPixel(m_plot.Height() * point.y));
}

QPoint PlotMap::HoveredPointPixel(const CBeatCurve& curve, int i) const
{
    CurvePoint point{0.0, 0.0};
    curve.GetPoint(i, &point);
    return QPoint(TruncToPixel(m_plot.left + m_plot.Width() * m_view.FractionOf(point.x)),
                  TruncToPixel(m_plot.bottom - m_plot.Height() * point.y));
}

int PlotMap::TimeToPixel(double seconds) const
{
    // Seconds are divided by the mix's length to become a share, which is what a curve point's x
    // is.
    return m_plot.left + TruncToPixel(m_plot.Width() * m_view.FractionOf(seconds / m_musicSeconds));
}

double PlotMap::ShareAtColumn(double x) const
{
    return m_view.ShareAt((x - m_plot.left) / (m_plot.right - m_plot.left));
}
