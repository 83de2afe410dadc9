/*
 * Keeps the zoom window as a start and a span, both in shares of the mix. Every change except Fit
 * ends in Hold, which clamps the span to the minimum and the start so that the window stays inside
 * 0 .. 1.
 */
#include "ui/graph/TimeView.h"

#include <algorithm>

namespace {

constexpr double kMinSpanSeconds = 10.0;
constexpr double kMinSpanShare = 0.001;

} // namespace

double TimeView::MinSpanFor(double mixSeconds)
{
    if (!(mixSeconds > 0.0))
        return kMinSpanShare;
    // A 3600 s mix gives 10 / 3600, about 0.0028. A 5 s mix gives 1, so it cannot be zoomed.
    return std::min(1.0, kMinSpanSeconds / mixSeconds);
}

void TimeView::SetMixSeconds(double seconds)
{
    m_minSpan = MinSpanFor(seconds);
    Hold();
}

void TimeView::ZoomAt(double anchor, double factor)
{
    if (!(factor > 0.0))
        return;
    anchor = std::clamp(anchor, 0.0, 1.0);
    const double pinned = ShareAt(anchor);
    m_span = std::clamp(m_span / factor, m_minSpan, 1.0);
    m_start = pinned - anchor * m_span;
    Hold();
}

void TimeView::Fit()
{
    m_start = 0.0;
    m_span = 1.0;
}

void TimeView::ScrollTo(double start)
{
    m_start = start;
    Hold();
}

void TimeView::Hold()
{
    m_span = std::clamp(m_span, m_minSpan, 1.0);
    // A window as wide as the mix is exactly the mix, whatever rounding left in its start.
    if (m_span >= 1.0) {
        Fit();
        return;
    }
    m_start = std::clamp(m_start, 0.0, 1.0 - m_span);
}
