#pragma once

#include "ui/graph/PlotMap.h"

#include <QScrollBar>

class TimeView;

// The curve editor's scroll bar: along the bottom of its drawing while it is zoomed in time,
// hidden while it shows the whole mix. It takes no focus; the keys stay with the editor.
class ZoomScrollBar : public QScrollBar
{
    Q_OBJECT

public:
    explicit ZoomScrollBar(QWidget* parent);

    // Shows view inside the sunken edge of frame (the drawing's frame), or hides for a view of
    // the whole mix.
    void Show(const TimeView& view, const PlotRect& frame);

signals:
    // The user moved the bar: the view starts at this share of the mix.
    void Scrolled(double start);
};
