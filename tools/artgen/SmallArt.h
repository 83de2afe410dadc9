#pragma once

#include <QImage>

namespace art {

// Each picture at scale 1 or 2: the sizes below are at 1x, a 2x picture is twice as wide and
// high. Drawn pictures are drawn again at 2x; pixel art is doubled pixel for pixel.
QImage PaintThumb(int scale);   // 8x16, opaque
QImage PaintChannel(int scale); // 63x20, base grey but for the groove on rows 8..11, x 6..56
QImage
PaintIcon(int size,
          int scale); // size x size with alpha: 16 and 32 in the program, up to 256 for the desktop
// The mix file's icon for the desktop, size x size with alpha: a sheet carrying the icon.
QImage PaintMixFileIcon(int size);
QImage PaintHandCursor(int scale); // 32x32 with alpha, fingertip at (7, 0)

} // namespace art
