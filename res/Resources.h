#pragma once

#include "res/ResourceIds.h"
#include "res/SkinColour.h"

#include <QColor>
#include <QCursor>
#include <QIcon>
#include <QPalette>
#include <QPixmap>

// The program's pictures, icon and cursor, by their resource numbers. Everything is
// compiled into the program; nothing is read from disk at run time. Each picture comes at
// two scales: 1x, and 2x (twice the width and height) for screens of a device pixel ratio
// above 1. Sizes and positions stay in logical pixels at either scale.
namespace res {

inline constexpr int kBaseGreyR = 195, kBaseGreyG = 201, kBaseGreyB = 205;

// The ground colour of the skin, RGB(195,201,205).
QColor BaseGrey();

// A skin colour as Qt paints it.
inline QColor Colour(const SkinColour& c)
{
    return QColor(c.r, c.g, c.b);
}

// The picture scales held: 1 and 2.
inline constexpr int kMaxPictureScale = 2;

// Bitmap id (131..147), 24-bit RGB, at the scale the screens ask for (PictureScale); its
// deviceIndependentSize() is the picture's own size at 1x. A null pixmap for an id the
// program does not hold.
QPixmap LoadBitmap(int id);
// Bitmap id at scale 1 or 2, its device pixel ratio set to the scale.
QPixmap LoadBitmap(int id, int scale);

// 2 when any screen has a device pixel ratio above 1, else 1.
int PictureScale();

// Icon 128 with its 16x16 and 32x32 images, each also at 2x.
QIcon LoadAppIcon();

// Cursor 132: a pointing hand whose hot spot (7, 0) is the tip of the index finger, at the
// scale the screens ask for.
QCursor LoadHandCursor();
QCursor LoadHandCursor(int scale);

// The skin's palette for the program's own windows and message boxes: the base grey ground
// with black text.
QPalette SkinPalette();

// Names of the picture files in res/pictures, which the artwork generator writes and the
// build compiles in. BitmapFileName is empty for an unknown id. AtScale names a picture's
// file at a scale the way Qt looks for it: "thumb.png" at 2 is "thumb@2x.png".
QString BitmapFileName(int id);
QString AtScale(const QString& fileName, int scale);
inline constexpr const char* kIcon16File = "icon-16.png";
inline constexpr const char* kIcon32File = "icon-32.png";
inline constexpr const char* kHandCursorFile = "cursor-hand.png";

} // namespace res
