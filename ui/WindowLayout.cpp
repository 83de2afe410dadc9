#include "ui/WindowLayout.h"

#include "res/Resources.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Pixels of the background picture at its base size (1x). The stretched column crosses only
// the panels' top and bottom edges; the stretched rows cross only their side edges.
constexpr int kStretchColumn = 296; // between the playlist and its buttons, the curve and
                                    // the preset chooser
constexpr int kTopStretchRow = 205; // below every control of the top panels
constexpr int kBandTop = 214;       // the title band: no control, no panel
constexpr int kBandBottom = 281;
constexpr int kBottomStretchRow = 450; // below every control of the bottom panels
// The strip under the bottom panels (the picture's last rows) is this many rows taller than
// the margin beside them: a taller window gives the panels those rows first.
constexpr int kBottomSpare = 30;
// The output and carrier panels (right of this column) spread their rows over the height they
// gain: the first row stays, the last moves with the panel's bottom edge, those between by
// whole steps, so that a label and its control, a little apart in height, stay in one row.
// Rows by the pixel of their middle at the base size.
constexpr int kSpreadColumn = 420;
constexpr int kTopFirstRow = 69;     // the output's name
constexpr int kTopLastRow = 203;     // the check after mixing
constexpr int kTopRowPitch = 19;     // about one row to the next
constexpr int kBottomFirstRow = 312; // the carrier's frequency
constexpr int kBottomLastRow = 425;  // the dynamics
constexpr int kBottomRowPitch = 23;

// How far a control whose middle is at `middle` at the base size moves down: at most a pitch
// a step, so that the rows do not drift apart in a tall window.
int Spread(int middle, int first, int last, int pitch, int extra)
{
    if (extra <= 0)
        return 0;
    const int steps = std::max(1, (last - first + pitch / 2) / pitch);
    const double share = std::clamp(static_cast<double>(middle - first) / (last - first), 0.0, 1.0);
    const int step = static_cast<int>(std::lround(share * steps));
    return std::min(extra * step / steps, pitch * step);
}

// Part of the picture (logical pixels) drawn into target (logical pixels), scaled as needed.
void DrawPart(QPainter& painter, const QPixmap& picture, const QRect& source, const QRect& target)
{
    if (source.isEmpty() || target.isEmpty())
        return;
    const qreal scale = picture.devicePixelRatio();
    const QRectF from(source.x() * scale, source.y() * scale, source.width() * scale,
                      source.height() * scale);
    painter.drawPixmap(QRectF(target), picture, from);
}

} // namespace

WindowLayout::Growth WindowLayout::GrowthFor(QSize size) const
{
    Growth growth;
    growth.dx = std::max(0, size.width() - m_base.width());
    const int dy = std::max(0, size.height() - m_base.height());
    // The strip's rows go to the bottom panels besides their share: the window's foot rises
    // by as many rows as the window grows, up to kBottomSpare.
    growth.strip = std::min(dy, kBottomSpare);
    growth.dyTop = dy / 3;
    growth.dyBottom = dy - growth.dyTop + growth.strip;
    return growth;
}

QRect WindowLayout::Place(const QRect& atBase, bool grows, QSize size) const
{
    const Growth growth = GrowthFor(size);
    QRect placed = atBase;
    const bool bottom = atBase.top() >= kBandBottom;
    if (bottom)
        placed.translate(0, growth.dyTop);
    if (grows) {
        placed.setWidth(placed.width() + growth.dx);
        placed.setHeight(placed.height() + (bottom ? growth.dyBottom : growth.dyTop));
    } else if (atBase.left() >= kStretchColumn) {
        placed.translate(growth.dx, 0);
        if (atBase.left() >= kSpreadColumn)
            placed.translate(0, bottom ? Spread(atBase.center().y(), kBottomFirstRow,
                                                kBottomLastRow, kBottomRowPitch, growth.dyBottom)
                                       : Spread(atBase.center().y(), kTopFirstRow, kTopLastRow,
                                                kTopRowPitch, growth.dyTop));
    }
    return placed;
}

QSize WindowLayout::FirstSize(QSize available, QSize base)
{
    const QSize twoThirds(available.width() * 2 / 3, available.height() * 2 / 3);
    return twoThirds.boundedTo(kLargestFirstSize).expandedTo(base);
}

void WindowLayout::Paint(QPainter& painter, const QPixmap& picture, QSize size) const
{
    const Growth growth = GrowthFor(size);
    const QSize logical = picture.deviceIndependentSize().toSize();
    const int width = logical.width();
    const int height = logical.height();
    const QPainter::CompositionMode previous = painter.compositionMode();
    painter.setCompositionMode(QPainter::CompositionMode_Source);

    // A part between two rows of the picture, its one stretched row given the extra height:
    // left of the stretched column, the column itself, the rest shifted right.
    const auto drawRows = [&](int top, int stretchRow, int bottom, int y, int extra) {
        const struct
        {
            int from;
            int to;
            int targetHeight;
        } rows[] = {{top, stretchRow, stretchRow - top},
                    {stretchRow, stretchRow + 1, 1 + extra},
                    {stretchRow + 1, bottom, bottom - stretchRow - 1}};
        for (const auto& row : rows) {
            const int h = row.to - row.from;
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            DrawPart(painter, picture, QRect(0, row.from, kStretchColumn, h),
                     QRect(0, y, kStretchColumn, row.targetHeight));
            DrawPart(painter, picture, QRect(kStretchColumn, row.from, 1, h),
                     QRect(kStretchColumn, y, 1 + growth.dx, row.targetHeight));
            DrawPart(painter, picture,
                     QRect(kStretchColumn + 1, row.from, width - kStretchColumn - 1, h),
                     QRect(kStretchColumn + 1 + growth.dx, y, width - kStretchColumn - 1,
                           row.targetHeight));
            y += row.targetHeight;
        }
        return y;
    };

    int y = drawRows(0, kTopStretchRow, kBandTop, 0, growth.dyTop);
    // The band: the picture's own colour across the width, its title and waves centred.
    const QRect band(0, y, size.width(), kBandBottom - kBandTop);
    painter.fillRect(band, res::BaseGrey());
    DrawPart(painter, picture, QRect(0, kBandTop, width, kBandBottom - kBandTop),
             QRect((size.width() - m_base.width()) / 2, y, width, kBandBottom - kBandTop));
    y += kBandBottom - kBandTop;
    // The strip's rows given to the panels are left out at the picture's foot.
    drawRows(kBandBottom, kBottomStretchRow, height - growth.strip, y, growth.dyBottom);
    painter.setCompositionMode(previous);
}
