#pragma once

#include <QPixmap>
#include <QRect>
#include <QSize>

class QPainter;

// The main window at any size from its picture's size up. The picture is cut into a top part
// (the commands, the playlist and the output), the title band and a bottom part (the curve and
// the carrier tone). The width beyond the base goes to the playlist and the curve editor: one
// column of the picture, inside both of their panels, is stretched, and everything right of it
// moves right. The height goes one third to the playlist, two thirds to the curve editor, each
// through one row of the picture inside its panels; the bottom part moves down by the
// playlist's share. Taller, the window also gives the bottom panels the empty strip under them,
// row for row, down to a margin as wide as the side ones. The output and carrier panels beside
// them spread their rows over the height their panels gain, each row at most one row's pitch
// further from the one above. The title band stays centred. At the base size every control and
// every pixel is where it is without growing.
class WindowLayout
{
public:
    explicit WindowLayout(QSize base) : m_base(base) {}

    QSize Base() const { return m_base; }

    // A control's rectangle at size, from its rectangle at the base size. A growing control
    // (the playlist, the curve editor) takes the extra width and its part's extra height.
    QRect Place(const QRect& atBase, bool grows, QSize size) const;

    // The window's size the first time it opens on a screen whose free area is available: two
    // thirds of it each way, no less than the base and no more than kLargestFirstSize.
    static QSize FirstSize(QSize available, QSize base);
    static constexpr QSize kLargestFirstSize{1600, 1000};

    // The picture, cut and stretched for size; the rest of the client area is left as it is.
    void Paint(QPainter& painter, const QPixmap& picture, QSize size) const;

private:
    struct Growth
    {
        int dx = 0;
        int dyTop = 0;
        int dyBottom = 0; // the bottom panels' extra height, the strip's rows included
        int strip = 0;    // rows of the strip under the bottom panels given to them
    };
    Growth GrowthFor(QSize size) const;

    QSize m_base;
};
