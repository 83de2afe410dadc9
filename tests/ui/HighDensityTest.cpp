// The windows on screens of device pixel ratio 2.

#include "UiTestSupport.h"

#include "res/ButtonLayout.h"
#include "res/Resources.h"
#include "ui/CMixerDlg.h"
#include "ui/controls/CSkinSlider.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Set before main() makes the application, so every screen has a device pixel ratio of 2.
const bool kScaled = qputenv("QT_SCALE_FACTOR", "2");

QImage Rgb(const QImage& image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage Picture(int id)
{
    return Rgb(res::LoadBitmap(id, 2).toImage());
}

// A logical rectangle in the device pixels of a ratio-2 grab.
QRect Device(const QRect& logical)
{
    return QRect(logical.topLeft() * 2, logical.size() * 2);
}

class HighDensity : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kScaled);
        ASSERT_EQ(qApp->devicePixelRatio(), 2.0);
        dlg.show();
        dlg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    }

    uitest::MessageLog messages;
    CMixerDlg dlg;
};

TEST_F(HighDensity, MainWindowKeepsItsLayoutAndPaintsThe2xPictures)
{
    EXPECT_EQ(dlg.size(), QSize(672, 496));
    const QImage face = Rgb(dlg.grab().toImage());
    ASSERT_EQ(face.size(), QSize(1344, 992));

    // The band with the program's name: nothing but the background, pixel for pixel.
    const QRect band(8, 214, 652, 72);
    EXPECT_EQ(face.copy(Device(band)), Picture(res::kBitmapBackground).copy(Device(band)));

    for (const ButtonPlacement& placement : MainWindowButtons()) {
        SCOPED_TRACE(placement.command);
        QWidget* button = dlg.GetDlgItem(placement.command);
        EXPECT_EQ(button->geometry(), placement.rect);
        EXPECT_EQ(face.copy(Device(placement.rect)),
                  Picture(placement.strip).copy(QRect(QPoint(0, 0), placement.rect.size() * 2)));
    }

    auto* slider = dynamic_cast<CSkinSlider*>(dlg.GetDlgItem(1065));
    ASSERT_NE(slider, nullptr);
    const QImage thumb = Picture(res::kBitmapThumb);
    const QRect thumbAt(slider->mapTo(&dlg, slider->ThumbOrigin()), QSize(8, 16));
    EXPECT_EQ(face.copy(Device(thumbAt)), thumb);
}

TEST_F(HighDensity, IconAndCursorCome2x)
{
    const QIcon icon = res::LoadAppIcon();
    EXPECT_EQ(icon.pixmap(QSize(16, 16), 2.0).size(), QSize(32, 32));
    // The largest size has no larger picture to scale down from: only its 2x file gives it.
    const QImage sharp = icon.pixmap(QSize(32, 32), 2.0).toImage();
    const QImage file(QStringLiteral(":/res/pictures/") +
                      res::AtScale(QString::fromLatin1(res::kIcon32File), 2));
    EXPECT_EQ(sharp.convertToFormat(QImage::Format_ARGB32),
              file.convertToFormat(QImage::Format_ARGB32));
    const QCursor hand = res::LoadHandCursor();
    EXPECT_EQ(hand.pixmap().devicePixelRatio(), 2.0);
    EXPECT_EQ(hand.pixmap().size(), QSize(64, 64));
    EXPECT_EQ(hand.hotSpot(), QPoint(7, 0));
}

} // namespace
