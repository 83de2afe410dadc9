#pragma once

#include "res/ResourceIds.h"

#include <QColor>
#include <QCursor>
#include <QIcon>
#include <QPixmap>

// The program's pictures, icon and cursor, by their resource numbers. Everything is
// compiled into the program; nothing is read from disk at run time.
namespace res {

inline constexpr int kBaseGreyR = 195, kBaseGreyG = 201, kBaseGreyB = 205;

// The ground colour of the skin, RGB(195,201,205).
QColor BaseGrey();

// Bitmap id (131..144) at its own size, 24-bit RGB; a null pixmap for an id the program
// does not hold.
QPixmap LoadBitmap(int id);

// Icon 128 with its 16x16 and 32x32 images.
QIcon LoadAppIcon();

// Cursor 132: a pointing hand whose hot spot (7, 0) is the tip of the index finger.
QCursor LoadHandCursor();

// Names of the picture files in res/pictures, which the artwork generator writes and the
// build compiles in. BitmapFileName is empty for an unknown id.
QString BitmapFileName(int id);
inline constexpr const char* kIcon16File = "icon-16.png";
inline constexpr const char* kIcon32File = "icon-32.png";
inline constexpr const char* kHandCursorFile = "cursor-hand.png";

} // namespace res
