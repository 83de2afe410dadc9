#pragma once

#include <QImage>

#include <functional>

namespace art {

// The main window's face, 668x496 at 1x: the five panels and their titles on the base grey,
// with each command button's normal cell copied in at its rectangle. strip(id) gives a strip
// at the same scale (1 or 2).
QImage PaintBackground(int scale, const std::function<QImage(int)>& strip);

} // namespace art
