/*
 * Maps a TimeView onto an integer scroll bar of a million units per mix. Show sets the bar's
 * geometry, page and value from the view with signals blocked, and moves made by the user come
 * back as Scrolled shares.
 */
#include "ui/graph/ZoomScrollBar.h"

#include "ui/graph/TimeView.h"

#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace {

// Positions per whole mix.
constexpr int kScrollUnits = 1000000;

} // namespace

ZoomScrollBar::ZoomScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent)
{
    setFocusPolicy(Qt::NoFocus);
    hide();
    connect(this, &QScrollBar::valueChanged, this,
            [this](int value) { emit Scrolled(static_cast<double>(value) / kScrollUnits); });
}

void ZoomScrollBar::Show(const TimeView& view, const PlotRect& frame)
{
    if (!view.IsZoomed()) {
        hide();
        return;
    }
    constexpr int kPadding = PlotMap::kStripPadding;
    const int barHeight = sizeHint().height();
    setGeometry(frame.left + kPadding, frame.bottom - kPadding - barHeight,
                std::max(0, frame.Width() - 2 * kPadding), barHeight);
    const QSignalBlocker quiet(this);
    // A span of 0.25 gives a page of 250000 and a range of 0 .. 750000. The page is never smaller
    // than 1.
    const int page = std::max(1, static_cast<int>(std::lround(view.Span() * kScrollUnits)));
    setRange(0, kScrollUnits - page);
    setPageStep(page);
    setSingleStep(std::max(1, page / 10));
    setValue(static_cast<int>(std::lround(view.Start() * kScrollUnits)));
    show();
}
