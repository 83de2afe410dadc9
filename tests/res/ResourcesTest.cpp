/*
 * Checks the bitmap, icon and cursor resources: each known bitmap id loads at its listed logical
 * size at 1x and at 2x, unknown ids load as null, the channel bitmap and the background's button
 * cells have specific pixel content, and the icon and hand cursor carry the sizes and hot spot
 * expected of them. kBitmapSizes drives both size tests, so a new bitmap needs a row there.
 */
#include "res/Resources.h"
#include "res/ButtonLayout.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// Compares only red, green and blue, so the alpha byte never affects the result.
bool IsBaseGrey(QRgb pixel)
{
    return qRed(pixel) == res::kBaseGreyR && qGreen(pixel) == res::kBaseGreyG &&
           qBlue(pixel) == res::kBaseGreyB;
}

QImage LoadImage(int id)
{
    return res::LoadBitmap(id).toImage();
}

// Every bitmap's size at 1x, in logical pixels.
const struct
{
    int id;
    QSize size;
} kBitmapSizes[] = {
    {131, {8, 16}},   {132, {63, 20}},  {134, {668, 496}}, {135, {216, 49}},
    {136, {99, 32}},  {137, {99, 32}},  {138, {216, 32}},  {139, {174, 31}},
    {140, {174, 31}}, {141, {174, 31}}, {142, {84, 31}},   {143, {84, 31}},
    {144, {99, 24}},  {145, {66, 20}},  {146, {66, 20}},   {147, {66, 20}},
};

TEST(Resources, EveryBitmapHasItsOwnSizeAndNoAlpha)
{
    for (const auto& c : kBitmapSizes) {
        SCOPED_TRACE(c.id);
        const QPixmap bitmap = res::LoadBitmap(c.id);
        ASSERT_FALSE(bitmap.isNull());
        EXPECT_EQ(bitmap.size(), c.size);
        // The file is read straight from the resource path built from BitmapFileName, so the alpha
        // check applies to the stored picture rather than to the loaded pixmap.
        const QImage file(QStringLiteral(":/res/pictures/") + res::BitmapFileName(c.id));
        EXPECT_FALSE(file.hasAlphaChannel()) << "pictures are plain 24-bit RGB";
    }
}

TEST(Resources, EveryBitmapHasATwiceAsLargeVersionOfTheSameLogicalSize)
{
    for (const auto& c : kBitmapSizes) {
        SCOPED_TRACE(c.id);
        // At scale 2 the pixmap has twice the pixels and devicePixelRatio 2, so its
        // device-independent size equals the 1x row: 63 by 20 becomes a 126 by 40 pixmap that
        // still lays out as 63 by 20.
        const QPixmap sharp = res::LoadBitmap(c.id, 2);
        ASSERT_FALSE(sharp.isNull());
        EXPECT_EQ(sharp.size(), c.size * 2);
        EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
        EXPECT_EQ(sharp.deviceIndependentSize().toSize(), c.size);
        const QImage file(QStringLiteral(":/res/pictures/") +
                          res::AtScale(res::BitmapFileName(c.id), 2));
        EXPECT_FALSE(file.hasAlphaChannel());
        // The same picture, drawn again: scaled down it stays close to the 1x one.
        const QImage down = sharp.toImage()
                                .scaled(c.size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_RGB32);
        const QImage plain =
            res::LoadBitmap(c.id, 1).toImage().convertToFormat(QImage::Format_RGB32);
        long long difference = 0;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x)
                difference += qAbs(qGray(down.pixel(x, y)) - qGray(plain.pixel(x, y)));
        EXPECT_LT(difference / (plain.width() * plain.height()), 8);
    }
    // AtScale inserts "@2x" before the extension and leaves the name unchanged at scale 1.
    EXPECT_EQ(res::AtScale("thumb.png", 2), "thumb@2x.png");
    EXPECT_EQ(res::AtScale("thumb.png", 1), "thumb.png");
}

TEST(Resources, UnknownBitmapIsNull)
{
    // Ids between and around the listed bitmaps have no picture and must give a null pixmap rather
    // than a neighbour's.
    for (int id : {0, 128, 130, 133, 148, -1})
        EXPECT_TRUE(res::LoadBitmap(id).isNull()) << id;
}

TEST(Resources, BaseGreyIsTheSkinGround)
{
    EXPECT_EQ(res::BaseGrey(), QColor(195, 201, 205));
}

TEST(Resources, ChannelIsBaseGreyButForTheGroove)
{
    const QImage channel = LoadImage(res::kBitmapChannel);
    ASSERT_EQ(channel.size(), QSize(63, 20));
    for (int y = 0; y < channel.height(); ++y) {
        for (int x = 0; x < channel.width(); ++x) {
            // The groove is rows 8 to 11 and columns 6 to 56 inclusive, 4 by 51 pixels; every
            // pixel inside must differ from base grey and every pixel outside must equal it.
            const bool groove = y >= 8 && y <= 11 && x >= 6 && x <= 56;
            EXPECT_EQ(IsBaseGrey(channel.pixel(x, y)), !groove) << x << "," << y;
        }
    }
}

TEST(Resources, BackgroundCarriesEachButtonsNormalCell)
{
    const QImage background = LoadImage(res::kBitmapBackground);
    const QImage sharpBackground = res::LoadBitmap(res::kBitmapBackground, 2).toImage();
    for (const ButtonPlacement& button : MainWindowButtons()) {
        SCOPED_TRACE(button.command);
        // The 2x cell doubles both the corner and the size of the 1x rectangle; the strip's first
        // cell at 2x must equal that patch of the 2x background pixel for pixel.
        const QRect sharpCell(button.rect.topLeft() * 2, button.rect.size() * 2);
        EXPECT_EQ(
            sharpBackground.copy(sharpCell),
            res::LoadBitmap(button.strip, 2).toImage().copy(QRect(QPoint(0, 0), sharpCell.size())));
        const QImage strip = LoadImage(button.strip);
        // A strip holds three cells of the button's size side by side: normal at x 0, pressed at x
        // width, hover at x 2 * width.
        ASSERT_EQ(strip.width(), 3 * button.rect.width());
        ASSERT_EQ(strip.height(), button.rect.height());
        const QImage normal = strip.copy(QRect(QPoint(0, 0), button.rect.size()));
        // The normal cell is the very patch of background under the button, so drawing it changes
        // nothing until the button is pressed or hovered.
        EXPECT_EQ(background.copy(button.rect), normal);
        // The three cells differ, so hover and pressed can be seen.
        const QImage pressed =
            strip.copy(QRect(QPoint(button.rect.width(), 0), button.rect.size()));
        const QImage hover =
            strip.copy(QRect(QPoint(2 * button.rect.width(), 0), button.rect.size()));
        EXPECT_NE(normal, pressed);
        EXPECT_NE(normal, hover);
        EXPECT_NE(pressed, hover);
    }
}

TEST(Resources, AppIconHasBothSizes)
{
    const QIcon icon = res::LoadAppIcon();
    const QList<QSize> sizes = icon.availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
    EXPECT_EQ(icon.pixmap(QSize(32, 32)).size(), QSize(32, 32));
    // Beside each size its picture at 2x, which QIcon takes in when a screen asks for it.
    for (const int size : {16, 32}) {
        const QImage sharp(QStringLiteral(":/res/pictures/") +
                           res::AtScale(QStringLiteral("icon-%1.png").arg(size), 2));
        EXPECT_EQ(sharp.size(), QSize(2 * size, 2 * size)) << size;
        EXPECT_TRUE(sharp.hasAlphaChannel()) << size;
    }
}

TEST(Resources, HandCursorPointsWithItsFingertip)
{
    const QCursor cursor = res::LoadHandCursor();
    EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
    // The hot spot is given in logical pixels, so (7, 0) at 1x stays (7, 0) at 2x.
    EXPECT_EQ(cursor.hotSpot(), QPoint(7, 0));
    const QImage hand = cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(hand.size(), QSize(32, 32));
    // Black outline at the tip, white inside the finger, nothing left of it.
    const QRgb tip = hand.pixel(7, 0);
    EXPECT_EQ(qAlpha(tip), 255);
    EXPECT_LT(qGray(tip), 80);
    EXPECT_EQ(hand.pixel(7, 3), qRgba(255, 255, 255, 255));
    EXPECT_EQ(qAlpha(hand.pixel(2, 0)), 0);

    // At 2x: twice the pixels, the hot spot still in logical pixels at the fingertip.
    const QCursor sharp = res::LoadHandCursor(2);
    EXPECT_EQ(sharp.hotSpot(), QPoint(7, 0));
    EXPECT_EQ(sharp.pixmap().size(), QSize(64, 64));
    EXPECT_EQ(sharp.pixmap().devicePixelRatio(), 2.0);
    const QImage sharpHand = sharp.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    // At 2x logical pixel (7, 0) covers device pixels 14 to 15 by 0 to 1, so (15, 1) repeats the
    // tip, and (14, 6) lies inside logical (7, 3), which is white.
    EXPECT_EQ(sharpHand.pixel(15, 1), tip);
    EXPECT_EQ(sharpHand.pixel(14, 6), qRgba(255, 255, 255, 255));
}

} // namespace
