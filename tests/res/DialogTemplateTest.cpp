/*
 * Checks the dialog-template tables: dialog-unit conversion at a 6 by 13 pixel base, the three
 * known templates' sizes, captions and fonts, that controls fit and have distinct ids, how the
 * graph placeholder relates to the graph dialog, that visible main-window controls sit on plain
 * base-grey parts of the background bitmap, and that DialogFont yields the 6 by 13 base units the
 * conversion assumes. The last test ties the font to the first: if the font's metrics drift,
 * converted rectangles no longer match the drawn skin.
 */
#include "res/DialogTemplate.h"
#include "res/Resources.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <gtest/gtest.h>

#include <set>

namespace {

TEST(DialogUnits, ConvertAtSixByThirteenPixelsWithMulDivRounding)
{
    // Each case expects x and cx scaled by 6/4 and y and cy by 13/8, rounded half up: in the
    // second row 29 * 6 / 4 = 43.5 gives 44, and 189 * 13 / 8 = 307.125 gives 307.
    const struct
    {
        int x, y, cx, cy;
        QRect pixels;
    } cases[] = {
        {0, 0, 448, 305, QRect(0, 0, 672, 496)},      // 495.625 rounds up
        {29, 189, 166, 83, QRect(44, 307, 249, 135)}, // halves round up: 43.5 -> 44
        {371, 59, 47, 14, QRect(557, 96, 71, 23)},    // 556.5, 95.875, 70.5, 22.75
        {92, 36, 124, 85, QRect(138, 59, 186, 138)},  // 58.5 -> 59, 138.125 -> 138
        {214, 199, 29, 10, QRect(321, 323, 44, 16)},  // 323.375 -> 323, 16.25 -> 16
        {4, 8, 1, 1, QRect(6, 13, 2, 2)},             // 1.5 -> 2, 1.625 -> 2
    };
    for (const auto& c : cases)
        EXPECT_EQ(DialogUnitsToPixels(c.x, c.y, c.cx, c.cy), c.pixels) << c.x << "," << c.y;
}

TEST(DialogTemplates, ExistWithTheirClientSizes)
{
    const struct
    {
        int id;
        QSize pixels;
        const char* caption;
    } cases[] = {
        {102, {672, 496}, "Velmira Mixer"},
        {129, {309, 211}, "Mixing..."},
        {131, {431, 275}, ""},
    };
    for (const auto& c : cases) {
        const DialogTemplate* dialog = FindDialogTemplate(c.id);
        ASSERT_NE(dialog, nullptr) << c.id;
        EXPECT_EQ(dialog->PixelSize(), c.pixels) << c.id;
        EXPECT_STREQ(dialog->caption, c.caption);
        EXPECT_STREQ(dialog->fontName, "MS Sans Serif");
        EXPECT_EQ(dialog->fontPoints, 8);
    }
    // Id 130 sits between the known ids 129 and 131 and must not resolve to either.
    EXPECT_EQ(FindDialogTemplate(130), nullptr);
}

TEST(DialogTemplates, ControlsLieInsideTheirWindowWithUniqueIds)
{
    for (int id : {102, 129, 131}) {
        const DialogTemplate* dialog = FindDialogTemplate(id);
        ASSERT_NE(dialog, nullptr);
        // Controls are compared with the client area in pixels from origin 0,0, so a rectangle
        // reaching past the right or bottom edge fails.
        const QRect client(QPoint(0, 0), dialog->PixelSize());
        std::set<int> ids;
        for (const DialogControl& control : dialog->controls) {
            EXPECT_TRUE(client.contains(control.PixelRect())) << id << ": " << control.id;
            // Controls without an id share kNoControlId and are exempt from the uniqueness check,
            // yet FindControl on that shared id must still return a control carrying it.
            if (control.id != kNoControlId) {
                EXPECT_TRUE(ids.insert(control.id).second) << id << ": " << control.id;
            }
            EXPECT_EQ(dialog->FindControl(control.id)->id, control.id);
        }
    }
}

TEST(DialogTemplates, GraphPlaceholderIsHiddenAndTheGraphFrameFillsItsWindow)
{
    const DialogControl* placeholder = FindDialogTemplate(kDialogMain)->FindControl(1130);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_FALSE(placeholder->visible);
    EXPECT_TRUE(placeholder->Has(dlgstyle::StaticBlackFrame));
    // This rectangle is the second conversion case above (29, 189, 166, 83), and the graph
    // dialog's control with the same id 1130 must cover that dialog's whole client area.
    EXPECT_EQ(placeholder->PixelRect(), QRect(44, 307, 249, 135));

    const DialogTemplate* graph = FindDialogTemplate(kDialogGraph);
    const DialogControl* frame = graph->FindControl(1130);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->PixelRect(), QRect(QPoint(0, 0), graph->PixelSize()));
    EXPECT_TRUE(graph->Has(dlgstyle::Child));
    EXPECT_FALSE(graph->Has(dlgstyle::Caption));
}

TEST(DialogTemplates, MainWindowControlsStandOnBaseGreyFieldsOfTheBackground)
{
    const QImage background = res::LoadBitmap(res::kBitmapBackground).toImage();
    // The background is 668 wide against the main dialog's 672, so each control rectangle is
    // clipped to the bitmap before scanning; a control wholly outside it fails the assertion
    // instead of passing with nothing scanned.
    ASSERT_EQ(background.size(), QSize(668, 496));
    const QRgb grey = qRgb(res::kBaseGreyR, res::kBaseGreyG, res::kBaseGreyB);
    for (const DialogControl& control : FindDialogTemplate(kDialogMain)->controls) {
        if (!control.visible)
            continue;
        const QRect field = control.PixelRect() & background.rect();
        ASSERT_FALSE(field.isEmpty()) << control.id << " " << control.text;
        int strays = 0;
        // QRect's right() and bottom() are inclusive, hence the <= bounds.
        for (int y = field.top(); y <= field.bottom(); ++y) {
            for (int x = field.left(); x <= field.right(); ++x)
                strays += background.pixel(x, y) != grey;
        }
        EXPECT_EQ(strays, 0) << control.id << " \"" << control.text << "\" at " << field.x() << ","
                             << field.y();
    }
}

TEST(DialogFont, HasTheBaseUnitsOfTheTemplates)
{
    const QFont font = DialogFont();
    // QFontInfo reports the requested family only when that font is actually present; otherwise
    // the metrics below would come from a substitute.
    EXPECT_EQ(QFontInfo(font).family(), font.family()) << "the stand-in font is installed";
    // Dialog base units: the average width of the 52 letters, rounded, and the line height.
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // letters spans 52 letters, so letters / 26 is twice the average width, and adding 1 before
    // halving rounds it: a width of 312 gives 12, then (12 + 1) / 2 = 6.
    EXPECT_EQ((letters / 26 + 1) / 2, 6);
    EXPECT_EQ(metrics.height(), 13);
}

} // namespace
