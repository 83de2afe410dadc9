#pragma once

// The part of the mix the curve editor shows, as shares of the whole mix (0 its start, 1 its
// end): a window that starts at Start() and is Span() wide. Zooming keeps the share under an
// anchor where it is; the window never leaves 0 .. 1 and never narrows below the minimum span.
class TimeView
{
public:
    // The narrowest window for a mix of this many seconds: ten seconds (the whole of a
    // shorter mix), or a thousandth of the mix when its length is not known (0).
    static double MinSpanFor(double mixSeconds);

    double Start() const { return m_start; }
    double Span() const { return m_span; }
    double End() const { return m_start + m_span; }
    bool IsZoomed() const { return m_span < 1.0; }

    // A mix of this many seconds (0 when unknown): the window narrows no further than its
    // minimum span, and widens to it when it was narrower.
    void SetMixSeconds(double seconds);
    // Multiplies the span by 1 / factor (a factor above 1 zooms in), keeping the share at
    // fraction anchor (0 .. 1) of the window in place.
    void ZoomAt(double anchor, double factor);
    // The whole mix.
    void Fit();
    // Moves the window to start at share start, held inside 0 .. 1.
    void ScrollTo(double start);

    // Share of the mix at fraction f of the window, and the reverse.
    double ShareAt(double f) const { return m_start + f * m_span; }
    double FractionOf(double share) const { return (share - m_start) / m_span; }

private:
    void Hold();

    double m_start = 0.0;
    double m_span = 1.0;
    double m_minSpan = 0.001;
};
