/*
 * Tests CGraphDlg, an editor that draws a CBeatCurve as points on a plot with a grid and labels.
 * The fixture places a 240x135 editor at (10,30) in a host, gives SetUp the curve, 30.0 and a
 * readout label, shows the host and paints once. Helpers map a point to its pixel as x = 8 +
 * trunc(211 * x) and y = 120 - trunc(112 * y), and drive the mouse through QTest. The tests check
 * colours and labels at fixed pixels, adding and dragging points, hit tests, the readout, disabled
 * and tiny editors, the minimum size, and exact undo and redo.
 */
#include "ui/graph/CGraphDlg.h"

#include "engine/model/CBeatCurve.h"
#include "engine/model/CurvePresets.h"
#include "res/DialogTemplate.h"
#include "res/Resources.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// An editor 240 x 135 pixels: step 14, plot {8, 8, 219, 120}, so W = 211 and H = 112.
constexpr int kWidth = 240;
constexpr int kHeight = 135;
constexpr int kLeft = 8, kTop = 8, kRight = 219, kBottom = 120;
constexpr int kW = kRight - kLeft, kH = kBottom - kTop;

// The expected colour of each drawn part. They are compared through Rgb so that failures print
// readable components.
constexpr QRgb kGrey = qRgb(195, 201, 205);
constexpr QRgb kPlotFill = qRgb(94, 110, 129);
constexpr QRgb kGridLine = qRgb(132, 157, 180);
constexpr QRgb kBorder = qRgb(170, 140, 30);
constexpr QRgb kCurveLine = qRgb(255, 204, 0);
constexpr QRgb kPointSquare = qRgb(255, 230, 145);

// Formats the colour as "r,g,b", which ignores alpha and makes failure output readable.
std::string Rgb(QRgb c)
{
    return std::to_string(qRed(c)) + "," + std::to_string(qGreen(c)) + "," +
           std::to_string(qBlue(c));
}

// Copies every point in index order through GetPoint.
std::vector<CurvePoint> PointsOf(const CBeatCurve& curve)
{
    std::vector<CurvePoint> points(static_cast<size_t>(curve.GetCount()));
    for (int i = 0; i < curve.GetCount(); ++i)
        curve.GetPoint(i, &points[static_cast<size_t>(i)]);
    return points;
}

// Compares exactly, with no tolerance, because undo must bring back the very same doubles.
bool SamePoints(const std::vector<CurvePoint>& a, const std::vector<CurvePoint>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].x != b[i].x || a[i].y != b[i].y)
            return false;
    }
    return true;
}

// The editor as the main window holds it: a child placed inside a host window.
class GraphEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor = new CGraphDlg(&host);
        editor->SetUp({&curve, 30.0, &readout});
        editor->setGeometry(10, 30, kWidth, kHeight);
        host.resize(kWidth + 20, kHeight + 120);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        // Paints once here because the editor ignores mouse input until it has painted, as a test
        // below shows.
        Paint();
    }

    QImage Paint() { return editor->grab().toImage(); }

    // Flat at 0.5 with inner points at x 0.3 and 0.6: pixels (8,64) (71,64) (134,64) (219,64).
    void UseFourPointCurve()
    {
        curve.SetConstant(0.5);
        const CurvePoint a{0.3, 0.5};
        const CurvePoint b{0.6, 0.5};
        // Insertion keeps the points in x order: 0 is the start, 1 is at 0.3, 2 is at 0.6 and 3 is
        // the end.
        curve.InsertPoint(&a);
        curve.InsertPoint(&b);
    }

    QPoint PixelOf(int i) const
    {
        CurvePoint p{};
        curve.GetPoint(i, &p);
        // For example, x 0.3 gives 8 + trunc(63.3) = 71, and y 0.5 gives 120 - 56 = 64.
        return QPoint(kLeft + static_cast<int>(kW * p.x), kBottom - static_cast<int>(kH * p.y));
    }

    CurvePoint PointAt(int i) const
    {
        CurvePoint p{-1.0, -1.0};
        curve.GetPoint(i, &p);
        return p;
    }

    void Press(QPoint at) { QTest::mousePress(editor, Qt::LeftButton, {}, at); }
    void MoveTo(QPoint at) { QTest::mouseMove(editor, at); }
    void Release(QPoint at) { QTest::mouseRelease(editor, Qt::LeftButton, {}, at); }
    void Click(QPoint at)
    {
        Press(at);
        Release(at);
    }

    // Members are destroyed in reverse order, so the host, and the editor with it, go before
    // readout and curve, which the editor points to.
    CBeatCurve curve;
    QLabel readout;
    QWidget host;
    CGraphDlg* editor = nullptr;
};

TEST_F(GraphEditor, DrawingOf135PixelsGivesStep14AndTheColoursOfEachPart)
{
    curve.SetConstant(0.6); // row 120 - trunc(112 * 0.6) = 53
    const QImage image = Paint();

    EXPECT_EQ(editor->Plot().left, kLeft);
    EXPECT_EQ(editor->Plot().top, kTop);
    EXPECT_EQ(editor->Plot().right, kRight);
    EXPECT_EQ(editor->Plot().bottom, kBottom);

    struct Probe
    {
        int x, y;
        QRgb colour;
        const char* what;
    };
    // The 25 Hz row is 120 - trunc(93.3) = 27, and 5 Hz is 120 - 18 = 102. Point squares span two
    // pixels each way, so the start square covers 6 to 10 by 51 to 55, and the end square reaches
    // x 221, beyond the plot.
    const Probe probes[] = {
        {100, 15, kPlotFill, "between grid lines"},
        {9, 9, kPlotFill, "first pixel inside the border"},
        {218, 119, kPlotFill, "last pixel inside the border"},
        {100, 27, kGridLine, "25 Hz line: 120 - trunc(112 * 25 / 30)"},
        {9, 102, kGridLine, "5 Hz line next to the left border"},
        {218, 27, kGridLine, "25 Hz line next to the right border"},
        {100, 22, kPlotFill, "no line at 3.75 Hz steps"},
        {100, 8, kBorder, "top border"},
        {100, 120, kBorder, "bottom border"},
        {8, 100, kBorder, "left border"},
        {219, 100, kBorder, "right border"},
        {219, 120, kBorder, "bottom-right corner"},
        {8, 120, kBorder, "bottom-left corner"},
        {220, 27, kBorder, "tick"},
        {221, 27, kBorder, "tick end"},
        {222, 27, kGrey, "past the tick"},
        {220, 26, kGrey, "beside the tick"},
        {7, 100, kGrey, "left of the plot"},
        {100, 121, kGrey, "below the plot"},
        {100, 7, kGrey, "above the plot"},
        {100, 53, kCurveLine, "curve"},
        {11, 53, kCurveLine, "curve next to the start square"},
        {6, 51, kPointSquare, "start square, top-left"},
        {10, 55, kPointSquare, "start square, bottom-right"},
        {5, 53, kGrey, "left of the start square"},
        {221, 55, kPointSquare, "end square beyond the plot"},
        {222, 53, kGrey, "right of the end square"},
    };
    for (const Probe& probe : probes) {
        EXPECT_EQ(Rgb(image.pixel(probe.x, probe.y)), Rgb(probe.colour))
            << probe.what << " at " << probe.x << "," << probe.y;
    }
}

TEST_F(GraphEditor, LabelsReadThirtyDownToZeroInFivesCentredOnTheirLines)
{
    const QImage image = Paint();
    const QFont font = editor->CreateLabelFont();
    const QFontMetrics metrics(font);
    const int labels[] = {30, 25, 20, 15, 10, 5, 0};
    // Each row is 120 - trunc(112 * v / 30). For example, 20 gives 120 - trunc(74.7) = 46.
    const int rows[] = {8, 27, 46, 64, 83, 102, 120}; // as a point of that beat is drawn
    for (int k = 0; k < 7; ++k) {
        const QString text = QString::number(labels[k]);
        const int lineY = rows[k];
        QImage expected(metrics.horizontalAdvance(text), metrics.height(), QImage::Format_RGB32);
        expected.fill(kGrey);
        QPainter painter(&expected);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(0, metrics.ascent(), text);
        painter.end();

        // Labels start 5 pixels right of the plot, at x 224, with their text box centred on the
        // line's row (the half height is truncated).
        const QRect box(kRight + 5, lineY - metrics.height() / 2, expected.width(),
                        expected.height());
        EXPECT_EQ(image.copy(box).convertToFormat(QImage::Format_RGB32), expected)
            << "label " << labels[k] << " on line " << lineY;
    }
}

// A lane's grid: lines at round values of its unit spaced to hold a label, each labelled with
// the unit inside the plot, right-aligned just below its line; no beat labels right of it.
TEST_F(GraphEditor, ALanesGridIsLabelledInItsUnit)
{
    struct Case
    {
        CurveScale scale;
        std::vector<std::pair<double, QString>> lines; // value, label
    };
    // Each label's row is 120 - trunc(112 * FractionOf(value)). At the top of the range, that is
    // row 8, the plot's top edge, where the border colour wins over the grid line.
    const Case cases[] = {
        {{"Music", 0.0, 100.0, "%"},
         {{20, "20 %"}, {40, "40 %"}, {60, "60 %"}, {80, "80 %"}, {100, "100 %"}}},
        {{"Carrier", 20.0, 1000.0, "Hz"},
         {{200, "200 Hz"}, {400, "400 Hz"}, {600, "600 Hz"}, {800, "800 Hz"}, {1000, "1000 Hz"}}},
    };
    CBeatCurve lane;
    lane.SetConstant(0.0); // along the bottom, clear of the lines and labels
    const QFont font = editor->CreateLabelFont();
    const QFontMetrics metrics(font);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale.name.toStdString());
        editor->ShowCurve(&lane, c.scale, {});
        const QImage image = Paint();
        for (const auto& [value, text] : c.lines) {
            const int row = kBottom - static_cast<int>(kH * c.scale.FractionOf(value));
            EXPECT_EQ(Rgb(image.pixel(100, row)), Rgb(row == kTop ? kBorder : kGridLine)) << value;
            QImage expected(metrics.horizontalAdvance(text), metrics.height(),
                            QImage::Format_RGB32);
            expected.fill(kPlotFill);
            QPainter painter(&expected);
            painter.setFont(font);
            // Lane labels are drawn in the time-text colour over the plot fill. They end 2 pixels
            // left of the right edge and start 2 pixels below their line.
            painter.setPen(res::Colour(res::kTimeText));
            painter.drawText(0, metrics.ascent(), text);
            painter.end();
            const QRect box(kRight - 2 - expected.width(), row + 2, expected.width(),
                            expected.height());
            EXPECT_EQ(image.copy(box).convertToFormat(QImage::Format_RGB32), expected)
                << text.toStdString();
        }
        EXPECT_EQ(Rgb(image.pixel(100, 27)), Rgb(kPlotFill)) << "no 25 Hz line of the beat";
        // The columns from kRight + 3 to kWidth - 5 stay grey, so no beat labels remain to the
        // right.
        for (int y = kTop; y <= kBottom; ++y)
            for (int x = kRight + 3; x < kWidth - 4; ++x) // right of the end point's square
                ASSERT_EQ(Rgb(image.pixel(x, y)), Rgb(kGrey)) << x << "," << y;
    }
}

TEST_F(GraphEditor, ClickInTheBandAddsAnUnclampedPointThere)
{
    struct Case
    {
        const char* what;
        QPoint at;
        int index; // where the point lands; -1 for no point
    };
    // Clicks count from x 8 to x 220 and from row 6 to row 121. The new point takes (x - 8) / 211
    // and (120 - y) / 112 without clamping, so row 6 gives 114 / 112 and x 220 gives 212 / 211. At
    // x 219, the value is exactly 1.0 and the point lands after the old end, at index 2.
    const Case cases[] = {
        {"empty plot area", {100, 40}, 1},
        {"one pixel right of the plot", {kRight + 1, 40}, 2},
        {"on the right edge column", {kRight, 40}, 2},
        {"band below the plot", {100, kBottom + 1}, 1},
        {"band above the plot", {100, kTop - 2}, 1},
        {"left of the plot", {kLeft - 1, 40}, -1},
        {"below the band", {100, kBottom + 2}, -1},
    };
    for (const Case& c : cases) {
        curve.Reset();
        Click(c.at);
        if (c.index == -1) {
            EXPECT_EQ(curve.GetCount(), 2) << c.what;
            continue;
        }
        ASSERT_EQ(curve.GetCount(), 3) << c.what;
        const CurvePoint added = PointAt(c.index);
        EXPECT_DOUBLE_EQ(added.x, static_cast<double>(c.at.x() - kLeft) / kW) << c.what;
        EXPECT_DOUBLE_EQ(added.y, static_cast<double>(kBottom - c.at.y()) / kH) << c.what;
        // A press and release in one place add a point but leave no drag running.
        EXPECT_FALSE(editor->IsDragging()) << c.what;
    }
    curve.Reset();
    Click({kRight + 1, 40});
    EXPECT_GT(PointAt(2).x, 1.0) << "a click right of the plot makes a new end point";
}

TEST_F(GraphEditor, DraggedPointStaysBetweenItsNeighboursAndInsideThePlot)
{
    struct Case
    {
        const char* what;
        int index;
        QPoint to;
        double x, y;
    };
    // Inner points are clamped in x to their neighbours and in y to 0 to 1, and end points keep
    // their x. For example, row 40 gives 80 / 112 = 1 - 32/112, row 4 clamps to 1.0, and x 60
    // gives 52 / 211.
    const Case cases[] = {
        {"inner point past its right neighbour", 1, {200, 40}, 0.6, 1.0 - 32.0 / kH},
        {"inner point past its left neighbour", 2, {20, 100}, 0.3, 1.0 - 92.0 / kH},
        {"end point moves only vertically", 3, {150, 30}, 1.0, 1.0 - 22.0 / kH},
        {"start point moves only vertically", 0, {60, 100}, 0.0, 1.0 - 92.0 / kH},
        {"inner point just above the plot", 1, {60, 4}, 52.0 / kW, 1.0},
    };
    for (const Case& c : cases) {
        UseFourPointCurve();
        const QPoint from = PixelOf(c.index);
        Press(from);
        EXPECT_EQ(editor->HoveredPoint(), c.index) << c.what;
        EXPECT_TRUE(editor->IsDragging()) << c.what;
        // The hand shown while dragging is a bitmap cursor.
        EXPECT_EQ(editor->cursor().shape(), Qt::BitmapCursor) << c.what << ": hand while dragging";
        // Moving by the midpoint sends two move events, like a real drag.
        MoveTo((from + c.to) / 2);
        MoveTo(c.to);
        Release(c.to);
        EXPECT_FALSE(editor->IsDragging()) << c.what;
        ASSERT_EQ(curve.GetCount(), 4) << c.what;
        EXPECT_DOUBLE_EQ(PointAt(c.index).x, c.x) << c.what;
        EXPECT_DOUBLE_EQ(PointAt(c.index).y, c.y) << c.what;
    }
}

TEST_F(GraphEditor, DraggingATenthOfThePlotAwayRemovesInnerPointsAndPinsEndPoints)
{
    struct Case
    {
        const char* what;
        int index;
        QPoint to;
        bool removed;
        bool dragging; // after the move
        double y;      // of a point that stays
    };
    // The limit lies 11.2 pixels beyond the plot: rows 132 and -4 are past it.
    const Case cases[] = {
        {"inner point within the limit below", 1, {71, 131}, false, true, 0.0},
        {"inner point past the limit below", 1, {71, 132}, true, false, 0.0},
        {"inner point within the limit above", 2, {134, -3}, false, true, 1.0},
        {"inner point past the limit above", 2, {134, -4}, true, false, 0.0},
        {"start point far below", 0, {8, 200}, false, false, 0.0},
        {"end point far above", 3, {219, -25}, false, false, 1.0},
    };
    // Within the limit, y clamps to 0.0 or 1.0. Past it, an inner point is removed, and for any
    // point the drag ends and the hover clears. End points are never removed and stay pinned at 0
    // or 1.
    for (const Case& c : cases) {
        UseFourPointCurve();
        Press(PixelOf(c.index));
        MoveTo(c.to);
        EXPECT_EQ(curve.GetCount(), c.removed ? 3 : 4) << c.what;
        EXPECT_EQ(editor->IsDragging(), c.dragging) << c.what;
        if (!c.removed) {
            EXPECT_DOUBLE_EQ(PointAt(c.index).y, c.y) << c.what;
        }
        if (!c.dragging) {
            EXPECT_EQ(editor->HoveredPoint(), -1) << c.what;
            EXPECT_EQ(editor->cursor().shape(), Qt::ArrowCursor) << c.what;
            const std::vector<CurvePoint> before = PointsOf(curve);
            MoveTo({100, 40});
            // Once the drag has ended, further moves with the button held change no point.
            EXPECT_TRUE(SamePoints(PointsOf(curve), before)) << c.what << ": the drag has ended";
        }
        // Releases the button so that the next case starts clean.
        Release({100, 40});
    }
}

TEST_F(GraphEditor, PointsWithinTwoPixelsArePickedByTheLowerIndex)
{
    curve.SetConstant(0.5);
    // 0.5 * 211 = 105.5 puts point 1 at x 113, and 106.5 puts point 2 at x 114.
    const CurvePoint a{0.5, 0.5};            // pixel (113, 64)
    const CurvePoint b{0.5 + 1.0 / kW, 0.5}; // pixel (114, 64)
    curve.InsertPoint(&a);
    curve.InsertPoint(&b);
    // Hits need both offsets within 2 pixels, and the lower index wins. (114,64) and (115,66)
    // reach point 1 at 113. (116,64) is 3 away from 113 but 2 from 114, so it picks point 2.
    // (117,64) reaches neither.
    EXPECT_EQ(editor->HitTest({114, 64}), 1);
    EXPECT_EQ(editor->HitTest({115, 66}), 1);
    EXPECT_EQ(editor->HitTest({116, 64}), 2);
    EXPECT_EQ(editor->HitTest({117, 64}), -1);

    // A drag from the shared spot takes only point 1 along.
    Press({114, 64});
    MoveTo({114, 40});
    Release({114, 40});
    EXPECT_DOUBLE_EQ(PointAt(1).y, 1.0 - 32.0 / kH);
    EXPECT_DOUBLE_EQ(PointAt(2).y, 0.5);
}

TEST_F(GraphEditor, ReadoutFollowsTheMouseOverTheBandAndClearsOutsideIt)
{
    UseFourPointCurve();
    struct Case
    {
        const char* what;
        QPoint at;
        const char* text;
        Qt::CursorShape cursor;
    };
    // Readings use 30 * (120 - y) / 112. Row 92 gives 7.5, row 36 gives 22.5, and row 6 gives 30.5
    // unclamped. Near a point, the point's own value shows: (136,66) is within 2 pixels of point 2
    // at (134,64), which gives 15.0 and a hand.
    const Case cases[] = {
        {"two pixels off a point shows the point's value",
         {136, 66},
         "15.0 Hz beat",
         Qt::BitmapCursor},
        {"empty plot area", {100, 36}, "22.5 Hz beat", Qt::ArrowCursor},
        {"band above the plot", {100, kTop - 2}, "30.5 Hz beat", Qt::ArrowCursor},
        {"band right of the plot", {kRight + 1, 36}, "22.5 Hz beat", Qt::ArrowCursor},
        {"right of the band", {kRight + 2, 36}, "", Qt::ArrowCursor},
        {"below the band", {100, kBottom + 2}, "", Qt::ArrowCursor},
        {"left of the plot", {kLeft - 1, 36}, "", Qt::ArrowCursor},
    };
    for (const Case& c : cases) {
        // Each case starts from a known reading, so a case that fails to update or to clear the
        // readout is caught.
        MoveTo({150, 92});
        ASSERT_EQ(readout.text().toStdString(), "7.5 Hz beat");
        MoveTo(c.at);
        EXPECT_EQ(readout.text().toStdString(), c.text) << c.what;
        EXPECT_EQ(editor->cursor().shape(), c.cursor) << c.what;
    }

    // The pointer gone from the editor, nothing is under it.
    MoveTo({150, 92});
    ASSERT_FALSE(readout.text().isEmpty());
    // A Leave event alone must clear the readout.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(editor, &leave);
    EXPECT_EQ(readout.text().toStdString(), "");
}

TEST_F(GraphEditor, DisabledEditorIgnoresTheMouseAndPaintsAsEnabled)
{
    UseFourPointCurve();
    const QImage enabled = Paint();
    editor->setEnabled(false);
    // Disabling changes nothing in the picture. Mouse moves, clicks and drags then change neither
    // the points nor the readout.
    EXPECT_TRUE(Paint() == enabled);

    readout.setText("4 Hz");
    const std::vector<CurvePoint> before = PointsOf(curve);
    MoveTo({136, 66});
    Click({100, 36});
    Press(PixelOf(1));
    MoveTo({100, 30});
    Release({100, 30});
    EXPECT_TRUE(SamePoints(PointsOf(curve), before));
    EXPECT_EQ(readout.text().toStdString(), "4 Hz");
    EXPECT_FALSE(editor->IsDragging());
}

TEST_F(GraphEditor, SetFlatLevelMakesTheCurveFlatAndRepaintsIt)
{
    UseFourPointCurve();
    // The curve becomes two points at 0.6, drawn on row 120 - trunc(67.2) = 53. Row 64 falls back
    // to the 15 Hz grid line.
    editor->SetFlatLevel(0.6);
    ASSERT_EQ(curve.GetCount(), 2);
    EXPECT_DOUBLE_EQ(PointAt(0).y, 0.6);
    EXPECT_DOUBLE_EQ(PointAt(1).y, 0.6);
    const QImage image = Paint();
    EXPECT_EQ(Rgb(image.pixel(134, 53)), Rgb(kCurveLine));
    EXPECT_EQ(Rgb(image.pixel(134, 64)), Rgb(kGridLine));
}

TEST_F(GraphEditor, DrawingRectangleBelow24PixelsShowsGreyOnlyAndTakesNoInput)
{
    struct Case
    {
        int height;
        bool plot;
    };
    // At 23 pixels high, the editor draws only grey and a click adds nothing. At 24 it has a plot,
    // and a click at row 11 adds a point.
    for (const Case c : {Case{23, false}, Case{24, true}}) {
        curve.Reset();
        editor->resize(kWidth, c.height);
        const QImage image = Paint();
        if (c.plot) {
            EXPECT_EQ(editor->Plot().bottom, kTop + 8) << "step 1";
        } else {
            bool allGrey = true;
            for (int y = 2; y < c.height - 2; ++y) {
                for (int x = 2; x < kWidth - 2; ++x)
                    allGrey = allGrey && image.pixel(x, y) == kGrey;
            }
            EXPECT_TRUE(allGrey);
        }
        Click({100, 11});
        EXPECT_EQ(curve.GetCount(), c.plot ? 3 : 2) << "height " << c.height;
    }
}

// Sent straight to the widget: Qt Test's mouse functions need a shown, hence painted, window.
TEST(GraphEditorInput, MouseBeforeTheFirstPaintIsIgnored)
{
    CBeatCurve curve;
    QWidget host;
    auto* editor = new CGraphDlg(&host);
    QLabel readout("4 Hz");
    editor->SetUp({&curve, 0.0, &readout});
    auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, editor->mapToGlobal(at), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(editor, &event);
    };
    // The host is never shown, so the editor never paints. Presses, even inside the plot, start no
    // drag, the curve keeps its two points, and the readout keeps its text.
    for (const QPointF at : {QPointF(0, 0), QPointF(1, 1), QPointF(100, 40)}) {
        send(QEvent::MouseButtonPress, at, Qt::LeftButton);
        EXPECT_FALSE(editor->IsDragging());
        send(QEvent::MouseMove, at + QPointF(0, -1), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, at + QPointF(0, -1), Qt::NoButton);
    }
    ASSERT_EQ(curve.GetCount(), 2);
    CurvePoint start{};
    curve.GetPoint(0, &start);
    EXPECT_EQ(start.y, 0.0);
    EXPECT_EQ(readout.text().toStdString(), "4 Hz");
}

TEST(GraphEditorWindow, MinimumTrackingSizeAppliesOnlyToATopLevelEditor)
{
    CGraphDlg topLevel;
    // Only a top-level editor has the 430x300 minimum. Once it has a parent, the minimum is 0x0,
    // and a child can be sized smaller than that.
    EXPECT_EQ(topLevel.minimumSize(), QSize(430, 300));

    QWidget host;
    topLevel.setParent(&host);
    EXPECT_EQ(topLevel.minimumSize(), QSize(0, 0));
    // Unparenting before the host is destroyed keeps the host from deleting this stack object.
    topLevel.setParent(nullptr);

    // Declared after the host, the child is destroyed first and removes itself from the host.
    CGraphDlg child(&host);
    child.resize(249, 135);
    EXPECT_EQ(child.size(), QSize(249, 135));
}

// The main window's placeholder, 166 x 83 dialog units, holding the default curve. Set
// VELMIRA_GRAPH_SHOT to a file name to keep the picture.
TEST(GraphEditorWindow, PlaceholderSizeShowsTheDefaultCurve)
{
    CBeatCurve curve;
    BuildDefaultCurve(curve);
    QWidget host;
    const QRect placeholder = DialogUnitsToPixels(29, 189, 166, 83);
    host.resize(placeholder.right() + 20, placeholder.bottom() + 20);
    auto* editor = new CGraphDlg(&host);
    editor->SetUp({&curve, 30.0, nullptr});
    editor->setGeometry(placeholder);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    const QImage image = editor->grab().toImage();

    ASSERT_EQ(image.size(), QSize(249, 135));
    EXPECT_EQ(editor->Plot().right, 228);
    // The plot is 228 - 8 = 220 wide, so a tenth lands at x 30 and nine tenths at x 206. 4 Hz sits
    // at row 120 - trunc(14.9) = 106.
    EXPECT_EQ(editor->Plot().bottom, 120);
    // 20 Hz at the start, 4 Hz from a tenth to nine tenths, 16 Hz at the end.
    for (const QPoint square : {QPoint(8, 46), QPoint(30, 106), QPoint(206, 106), QPoint(228, 61)})
        EXPECT_EQ(Rgb(image.pixel(square)), Rgb(kPointSquare)) << square.x() << "," << square.y();
    EXPECT_EQ(Rgb(image.pixel(100, 106)), Rgb(kCurveLine));

    // The picture is saved only when the variable is set.
    const QByteArray shot = qgetenv("VELMIRA_GRAPH_SHOT");
    if (!shot.isEmpty()) {
        EXPECT_TRUE(image.save(QString::fromLocal8Bit(shot)));
    }
}

// Each kind of change, undone and redone: the curve comes back to the exact points before
// and after it, and the editor says so each time.
TEST_F(GraphEditor, UndoAndRedoRestoreTheExactPointsAfterEachKindOfChange)
{
    struct Case
    {
        const char* what;
        std::function<void()> change;
        int notices; // CurveChanged during the change
    };
    const std::vector<CurvePoint> replacement = {{0.0, 0.25}, {0.4, 0.5}, {1.0, 0.75}};
    // Each change is a single undo step, even when it takes several events. Two SetFlatLevel calls
    // in a row notify twice, yet one Undo returns the curve to four points.
    const Case cases[] = {
        {"click adds a point",
         [&] {
             Click({100, 40});
         },
         1},
        {"press adds a point, the drag takes it along",
         [&] {
             Press({100, 40});
             MoveTo({105, 30});
             Release({105, 30});
         },
         1},
        {"click right of the plot adds a new end point",
         [&] {
             Click({kRight + 1, 40});
         },
         1},
        {"inner point dragged",
         [&] {
             Press(PixelOf(1));
             MoveTo({60, 100});
             Release({60, 100});
         },
         1},
        {"end point dragged",
         [&] {
             Press(PixelOf(3));
             MoveTo({kRight, 20});
             Release({kRight, 20});
         },
         1},
        {"inner point dragged off the plot",
         [&] {
             Press(PixelOf(2));
             MoveTo({134, 60});
             MoveTo({134, 140});
             Release({134, 140});
         },
         1},
        {"curve replaced", [&] { editor->ReplaceCurve(replacement); }, 1},
        {"flat levels in a row",
         [&] {
             editor->SetFlatLevel(0.2);
             editor->SetFlatLevel(0.3);
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseFourPointCurve();
        // Clearing the history keeps the setup itself from being undoable, so extra Undo calls
        // stop at the starting points.
        editor->ClearHistory();
        const std::vector<CurvePoint> before = PointsOf(curve);
        QSignalSpy changed(editor, &CGraphDlg::CurveChanged);
        c.change();
        const std::vector<CurvePoint> after = PointsOf(curve);
        ASSERT_FALSE(SamePoints(after, before));
        EXPECT_EQ(changed.count(), c.notices);

        editor->Undo();
        EXPECT_TRUE(SamePoints(PointsOf(curve), before));
        // A second Undo, like a second Redo, finds nothing and emits nothing, hence only three
        // notices for the five calls.
        editor->Undo();
        EXPECT_TRUE(SamePoints(PointsOf(curve), before)) << "one step for the whole change";
        editor->Redo();
        EXPECT_TRUE(SamePoints(PointsOf(curve), after));
        editor->Redo();
        EXPECT_TRUE(SamePoints(PointsOf(curve), after));
        editor->Undo();
        EXPECT_TRUE(SamePoints(PointsOf(curve), before));
        EXPECT_EQ(changed.count(), c.notices + 3) << "once for each step taken";
    }
}

TEST_F(GraphEditor, HistoryKeepsOnlyChangesAndANewChangeDropsTheRedo)
{
    const std::vector<CurvePoint> replacement = {{0.0, 0.25}, {1.0, 0.75}};
    UseFourPointCurve();
    editor->ClearHistory();
    const std::vector<CurvePoint> start = PointsOf(curve);
    editor->ReplaceCurve(replacement);
    const std::vector<CurvePoint> replaced = PointsOf(curve);

    QSignalSpy changed(editor, &CGraphDlg::CurveChanged);
    // A point taken and released in place, a click outside the band, and the same replacement
    // again are not changes. None of them notifies or adds a step, so one Undo reaches the start.
    Click(PixelOf(1));                 // a point taken and let go where it was
    Click({kLeft - 1, 40});            // outside the band
    editor->ReplaceCurve(replacement); // the same points again
    EXPECT_EQ(changed.count(), 0);
    editor->Undo();
    EXPECT_TRUE(SamePoints(PointsOf(curve), start));

    editor->Redo();
    editor->Undo();
    // The click drops the redo of the replacement, so Redo does nothing and Undo goes back to the
    // start, not to the replaced curve.
    Click({100, 40}); // a new change after an undo: the undone one is gone for good
    const std::vector<CurvePoint> clicked = PointsOf(curve);
    editor->Redo();
    EXPECT_TRUE(SamePoints(PointsOf(curve), clicked));
    editor->Undo();
    EXPECT_TRUE(SamePoints(PointsOf(curve), start));
    editor->Undo();
    EXPECT_TRUE(SamePoints(PointsOf(curve), start));

    // Undo in the middle of a drag ends the drag first; the release adds nothing.
    editor->Redo();
    Press(PixelOf(1));
    MoveTo({100, 90});
    // Undo during a drag ends the drag and takes back only its move, so the curve returns to the
    // clicked points.
    editor->Undo();
    EXPECT_FALSE(editor->IsDragging());
    EXPECT_TRUE(SamePoints(PointsOf(curve), clicked));
    MoveTo({100, 20});
    Release({100, 20});
    EXPECT_TRUE(SamePoints(PointsOf(curve), clicked));

    // A disabled editor (the slider's flat beat) neither undoes nor redoes.
    editor->setEnabled(false);
    editor->Undo();
    EXPECT_TRUE(SamePoints(PointsOf(curve), clicked));
    editor->setEnabled(true);
    editor->Undo();
    EXPECT_TRUE(SamePoints(PointsOf(curve), start));
    // Shows that the start and the replaced curves differ, so the checks above could tell them
    // apart.
    EXPECT_FALSE(SamePoints(replaced, start));
}

} // namespace
