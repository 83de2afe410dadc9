#pragma once

#include <QPainter>
#include <QPixmap>
#include <QPoint>

// Copies the whole bitmap, at its own width and height in logical pixels, with its top-left
// corner at `at`. The pixels replace what is under them; a 2x bitmap fills a device of ratio 2
// pixel for pixel. A null bitmap draws nothing.
void DrawBitmap(QPainter& painter, QPoint at, const QPixmap& bitmap);
