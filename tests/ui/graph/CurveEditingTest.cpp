// The curve editor at any length: zoom and scroll, the time axis's labels, points placed
// exactly through the point dialog or the keys, and the snap of a Shift drag.
#include "ui/graph/CGraphDlg.h"
#include "ui/graph/ZoomScrollBar.h"

#include "engine/model/CBeatCurve.h"
#include "ui/graph/PointEditDialog.h"
#include "ui/graph/TimeAxis.h"
#include "ui/graph/TimeView.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The editor of 240 x 135 pixels: plot {8, 8, 219, 120} without music; with music the time
// strip takes 11 rows, {8, 8, 219, 112}.
constexpr int kLeft = 8, kTop = 8, kRight = 219, kMusicBottom = 112;
constexpr int kW = kRight - kLeft;
constexpr int kRate = 44100;

TEST(TimeAxisLabels, EveryZoomWritesHoursMinutesAndSeconds)
{
    // Six pixels a character, eight between labels: "0:10:00" and its gap need 50 pixels.
    const auto width = [](const QString& text) { return 6 * static_cast<int>(text.size()); };
    struct Case
    {
        double pixelsPerSecond;
        double mix;
        int step;
        const char* second; // the label of the second tick from 0
    };
    const Case cases[] = {
        {211.0 / 600, 600, 300, "0:05:00"},        // the whole of ten minutes
        {900.0 / 20, 600, 2, "0:00:02"},           // twenty seconds over 900 pixels
        {900.0 / 120, 600, 10, "0:00:10"},         // two minutes over 900 pixels
        {1500.0 / 25200, 25200, 900, "0:15:00"},   // seven hours
        {211.0 / 90000, 90000, 43200, "12:00:00"}, // a day and more in the whole view
    };
    for (const Case& c : cases) {
        const int step = TimeAxis::ChooseStep(c.pixelsPerSecond, c.mix, width);
        EXPECT_EQ(step, c.step) << c.pixelsPerSecond;
        const std::vector<TimeAxis::Tick> ticks = TimeAxis::Ticks(0, c.mix, step, c.mix);
        ASSERT_GE(ticks.size(), 2u) << c.pixelsPerSecond;
        EXPECT_EQ(ticks[1].text.toStdString(), c.second) << c.pixelsPerSecond;
    }
    EXPECT_EQ(TimeAxis::Label(3725).toStdString(), "1:02:05");

    std::vector<int> ticks;
    for (const TimeAxis::Tick& tick : TimeAxis::Ticks(95.0, 130.0, 10, 600))
        ticks.push_back(tick.seconds);
    EXPECT_EQ(ticks, (std::vector<int>{100, 110, 120, 130}));
}

TEST(TimeViewWindow, ZoomKeepsTheAnchorAndStaysInsideTheMix)
{
    TimeView view;
    view.SetMixSeconds(600);
    view.ZoomAt(0.25, 4.0);
    EXPECT_DOUBLE_EQ(view.Span(), 0.25);
    EXPECT_DOUBLE_EQ(view.ShareAt(0.25), 0.25);
    view.ZoomAt(1.0, 2.0);
    EXPECT_DOUBLE_EQ(view.ShareAt(1.0), 0.4375) << "the window's end stays put";
    view.ScrollTo(2.0);
    EXPECT_DOUBLE_EQ(view.End(), 1.0);
    view.ZoomAt(0.5, 1e6);
    EXPECT_DOUBLE_EQ(view.Span(), 10.0 / 600) << "ten seconds at most";
    view.ZoomAt(0.5, 1e-6);
    EXPECT_FALSE(view.IsZoomed());
    EXPECT_EQ(view.Start(), 0.0);
    view.SetMixSeconds(0);
    view.ZoomAt(0.0, 1e6);
    EXPECT_DOUBLE_EQ(view.Span(), 0.001) << "a thousandth of a mix of unknown length";
}

std::vector<CurvePoint> PointsOf(const CBeatCurve& curve)
{
    std::vector<CurvePoint> points(static_cast<size_t>(curve.GetCount()));
    for (int i = 0; i < curve.GetCount(); ++i)
        curve.GetPoint(i, &points[static_cast<size_t>(i)]);
    return points;
}

// The editor inside a host between two other stops of the Tab order, a curve flat at 0.5 with
// inner points at 0.3 and 0.6; with music, entries of 150, 200 and 250 s (10 minutes, no
// fade) whose files are not there.
class CurveEditing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        before = new QLineEdit(&host);
        editor = new CGraphDlg(&host);
        after = new QLineEdit(&host);
        before->setGeometry(0, 0, 50, 20);
        after->setGeometry(60, 0, 50, 20);
        editor->SetUp({&curve, 30.0, &readout});
        editor->setGeometry(10, 30, 240, 135);
        curve.SetConstant(0.5);
        for (double x : {0.3, 0.6}) {
            const CurvePoint p{x, 0.5};
            curve.InsertPoint(&p);
        }
        host.resize(260, 200);
        host.show();
        host.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        Paint();
    }

    void UseMusic()
    {
        editor->SetMusic({{"/no/such/a.wav", "a", 150, 150u * kRate},
                          {"/no/such/b.wav", "b", 200, 200u * kRate},
                          {"/no/such/c.wav", "c", 250, 250u * kRate}},
                         0);
        Paint();
    }

    QImage Paint() { return editor->grab().toImage(); }

    QPoint PixelOf(int i) const
    {
        CurvePoint p{};
        curve.GetPoint(i, &p);
        const CGraphDlg::Rect& plot = editor->Plot();
        return QPoint(
            plot.left + static_cast<int>((plot.right - plot.left) * editor->View().FractionOf(p.x)),
            plot.bottom - static_cast<int>((plot.bottom - plot.top) * p.y));
    }

    void Wheel(QPoint at, int delta, Qt::KeyboardModifiers modifiers)
    {
        QWheelEvent wheel(at, editor->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(editor, &wheel);
    }

    void Mouse(QEvent::Type type, QPoint at, Qt::KeyboardModifiers modifiers)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, editor->mapToGlobal(at), button, held, modifiers);
        QApplication::sendEvent(editor, &event);
    }

    // Answers the next point dialog with fill, then OK (or Cancel); answered tells it came.
    void Answer(std::function<void(PointEditDialog&)> fill, bool ok = true)
    {
        answered = false;
        poll = [this, fill, ok] {
            auto* dialog = qobject_cast<PointEditDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                QTimer::singleShot(10, poll);
                return;
            }
            fill(*dialog);
            answered = true;
            ok ? dialog->accept() : dialog->reject();
        };
        QTimer::singleShot(0, poll);
    }

    CBeatCurve curve;
    QLabel readout;
    QWidget host;
    QLineEdit* before = nullptr;
    QLineEdit* after = nullptr;
    CGraphDlg* editor = nullptr;
    bool answered = false;
    std::function<void()> poll; // looks for the dialog until it shows
};

TEST_F(CurveEditing, CtrlWheelZoomsAboutThePointerAndFitShowsTheWholeMixAgain)
{
    UseMusic();
    const QImage whole = Paint();
    EXPECT_FALSE(editor->ScrollBar()->isVisible());

    const QPoint at(kLeft + kW / 4, 60);
    const double anchor = static_cast<double>(at.x() - kLeft) / kW;
    const double shareAt = editor->View().ShareAt(anchor);
    Wheel(at, 120, Qt::NoModifier);
    EXPECT_FALSE(editor->View().IsZoomed()) << "the wheel alone does not zoom";
    Wheel(at, 3 * 120, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(editor->View().Span(), 1 / (1.25 * 1.25 * 1.25));
    EXPECT_DOUBLE_EQ(editor->View().ShareAt(anchor), shareAt);
    EXPECT_TRUE(editor->ScrollBar()->isVisible());
    EXPECT_NE(Paint(), whole);
    // The scroll bar takes room under the time strip; the plot keeps its width.
    EXPECT_LT(editor->Plot().bottom, kMusicBottom);
    EXPECT_EQ(editor->Plot().right - editor->Plot().left, kW);
    // Point 1 (at 0.3 of the mix) lies at its zoomed column.
    EXPECT_EQ(editor->HitTest(PixelOf(1)), 1);
    EXPECT_EQ(PixelOf(1).x(), kLeft + static_cast<int>(kW * editor->View().FractionOf(0.3)));

    // The scroll bar and the plain wheel move the window, not its width.
    editor->ScrollBar()->setValue(editor->ScrollBar()->maximum());
    EXPECT_DOUBLE_EQ(editor->View().End(), 1.0);
    Wheel(at, 120, Qt::NoModifier);
    EXPECT_LT(editor->View().End(), 1.0);
    EXPECT_DOUBLE_EQ(editor->View().Span(), 1 / (1.25 * 1.25 * 1.25));

    editor->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(editor, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(editor->View().Span(), 1 / (1.25 * 1.25 * 1.25 * 1.25));
    QTest::keyClick(editor, Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(editor->View().Span(), 1 / (1.25 * 1.25));
    QTest::keyClick(editor, Qt::Key_0, Qt::ControlModifier);
    EXPECT_FALSE(editor->View().IsZoomed());
    EXPECT_FALSE(editor->ScrollBar()->isVisible());
    editor->clearFocus();
    EXPECT_EQ(Paint(), whole);
}

TEST_F(CurveEditing, PointDialogSetsTimeAndBeatExactly)
{
    UseMusic();
    // Point 1 at 180 s: moved to 3:30 and 12.3 Hz.
    Answer([](PointEditDialog& dialog) {
        ASSERT_NE(dialog.m_timeEdit, nullptr);
        EXPECT_EQ(dialog.m_timeEdit->text().toStdString(), "0:03:00");
        dialog.m_timeEdit->setText("0:03:30");
        dialog.m_hertzBox->setValue(12.3);
    });
    QTest::mouseDClick(editor, Qt::LeftButton, {}, PixelOf(1));
    ASSERT_TRUE(answered);
    CurvePoint p{};
    curve.GetPoint(1, &p);
    EXPECT_DOUBLE_EQ(p.x, 210.0 / 600);
    EXPECT_DOUBLE_EQ(p.y, 12.3 / 30);
    EXPECT_EQ(curve.GetCount(), 4);

    // A value past its range is refused at OK with the range named, the text kept as typed;
    // a cancelled dialog changes nothing.
    const std::vector<CurvePoint> kept = PointsOf(curve);
    struct Refusal
    {
        const char* time;
        const char* hertz;
        const char* said;
    };
    const Refusal refusals[] = {
        {"0:09:00", nullptr, "Please enter a value from 0:00:00 to 0:06:00."},
        {nullptr, "45", "Please enter a value from 0.0 Hz to 30.0 Hz."},
    };
    for (const Refusal& r : refusals) {
        std::string said;
        QString time, hertz;
        Answer(
            [&](PointEditDialog& dialog) {
                if (r.time)
                    dialog.m_timeEdit->setText(r.time);
                if (r.hertz) {
                    dialog.m_hertzBox->selectAll();
                    QTest::keyClicks(dialog.m_hertzBox, r.hertz);
                }
                dialog.accept();
                EXPECT_TRUE(dialog.isVisible()) << "refused";
                said = dialog.m_refusalLabel->isVisible()
                           ? dialog.m_refusalLabel->text().toStdString()
                           : std::string();
                time = dialog.m_timeEdit->text();
                hertz = dialog.m_hertzBox->text();
            },
            false);
        editor->EditPoint(1);
        ASSERT_TRUE(answered);
        EXPECT_EQ(said, r.said);
        if (r.time) {
            EXPECT_EQ(time.toStdString(), r.time);
        }
        if (r.hertz) {
            EXPECT_EQ(hertz.toStdString(), r.hertz);
        }
        EXPECT_EQ(PointsOf(curve), kept);
    }
    Answer([](PointEditDialog& dialog) { dialog.m_hertzBox->setValue(1.0); }, false);
    editor->EditPoint(1);
    EXPECT_EQ(PointsOf(curve), kept);

    // A time left as it opened keeps the point's exact moment, not its whole second.
    curve.SetPoint(2, 0.6123, 0.5);
    Answer([](PointEditDialog& dialog) { dialog.m_hertzBox->setValue(9.0); });
    editor->EditPoint(2);
    curve.GetPoint(2, &p);
    EXPECT_EQ(p.x, 0.6123);
    EXPECT_DOUBLE_EQ(p.y, 9.0 / 30);

    // An end point keeps its time; its beat alone changes, from Enter on the selected point.
    host.activateWindow(); // back from the dialogs
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_EQ(editor->FocusedPoint(), 0);
    Answer([](PointEditDialog& dialog) {
        EXPECT_FALSE(dialog.m_timeEdit->isEnabled());
        dialog.m_hertzBox->setValue(20.0);
    });
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(answered);
    curve.GetPoint(0, &p);
    EXPECT_EQ(p.x, 0.0);
    EXPECT_DOUBLE_EQ(p.y, 20.0 / 30);
    editor->Undo();
    curve.GetPoint(0, &p);
    EXPECT_EQ(p.y, 0.5) << "each answer is one step of history";
}

TEST_F(CurveEditing, WithoutMusicTheDialogTakesAShareOfTheMix)
{
    Answer([](PointEditDialog& dialog) {
        ASSERT_EQ(dialog.m_timeEdit, nullptr);
        EXPECT_DOUBLE_EQ(dialog.m_positionBox->value(), 60.0);
        dialog.m_positionBox->setValue(45.5);
    });
    editor->EditPoint(2);
    ASSERT_TRUE(answered);
    CurvePoint p{};
    curve.GetPoint(2, &p);
    EXPECT_DOUBLE_EQ(p.x, 0.455);
    EXPECT_EQ(p.y, 0.5) << "the beat untouched keeps its exact value";
}

TEST_F(CurveEditing, TabWalksThePointsAndTheKeysMoveAndDeleteTheSelectedOne)
{
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), editor);
    EXPECT_EQ(editor->FocusedPoint(), 0);
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(editor->FocusedPoint(), 1);

    // Without music a step is a thousandth of the mix, Shift ten; 0.1 Hz up, Shift 1 Hz.
    QTest::keyClick(editor, Qt::Key_Right);
    QTest::keyClick(editor, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(editor, Qt::Key_Up);
    QTest::keyClick(editor, Qt::Key_Down, Qt::ShiftModifier);
    CurvePoint p{};
    curve.GetPoint(1, &p);
    EXPECT_DOUBLE_EQ(p.x, 0.3 + 0.001 + 0.01);
    EXPECT_NEAR(p.y, 0.5 + 0.1 / 30 - 1.0 / 30, 1e-12);

    QTest::keyClick(editor, Qt::Key_Delete);
    ASSERT_EQ(curve.GetCount(), 3);
    EXPECT_EQ(editor->FocusedPoint(), 1) << "the next point takes its place";
    curve.GetPoint(1, &p);
    EXPECT_EQ(p.x, 0.6);

    // The end points keep their time and stay.
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(editor->FocusedPoint(), 2);
    QTest::keyClick(editor, Qt::Key_Left);
    QTest::keyClick(editor, Qt::Key_Delete);
    EXPECT_EQ(curve.GetCount(), 3);
    curve.GetPoint(2, &p);
    EXPECT_EQ(p.x, 1.0);

    // Past the last point Tab leaves the editor; Shift+Tab comes back to the last point.
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    QTest::keyClick(after, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), editor);
    EXPECT_EQ(editor->FocusedPoint(), 2);

    // Each key is a step of history: the Delete comes back first.
    editor->Undo();
    EXPECT_EQ(curve.GetCount(), 4);
}

// A click gives the editor the keys: the point clicked is the one the arrows move, and
// Ctrl+plus zooms.
TEST_F(CurveEditing, AClickGivesTheEditorTheFocusForItsKeys)
{
    UseMusic();
    before->setFocus();
    QTest::mouseClick(editor, Qt::LeftButton, {}, PixelOf(1));
    ASSERT_EQ(QApplication::focusWidget(), editor);
    EXPECT_EQ(editor->FocusedPoint(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(editor->View().Span(), 1 / 1.25);
    const CurvePoint was = PointsOf(curve)[1];
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_GT(PointsOf(curve)[1].y, was.y);
}

TEST_F(CurveEditing, ShiftDragSnapsToTheNearestEntryStartOrMinute)
{
    UseMusic();
    // 211 columns for 600 s. Point 1 at 180 s is dragged to a column; with Shift it lands on
    // an entry start (150 s, 350 s) or a whole minute within 6 columns, the nearest winning.
    struct Case
    {
        int column;
        bool shift;
        double seconds; // < 0: the column's own share
        const char* what;
    };
    const Case cases[] = {
        {kLeft + 54, true, 150, "entry b's start, 2 columns off; 2:00 is 12 off"},
        {kLeft + 85, true, 240, "4:00, a column off"},
        {kLeft + 85, false, -1, "no Shift, no snap"},
        {kLeft + 75, true, -1, "nothing within 6 columns"},
        {kLeft + 121, true, 350, "entry c's start before 6:00"},
    };
    for (const Case& c : cases) {
        curve.SetConstant(0.5);
        const CurvePoint inner{0.3, 0.5};
        curve.InsertPoint(&inner);
        const Qt::KeyboardModifiers modifiers = c.shift ? Qt::ShiftModifier : Qt::NoModifier;
        Mouse(QEvent::MouseButtonPress, PixelOf(1), Qt::NoModifier);
        Mouse(QEvent::MouseMove, QPoint(c.column, 60), modifiers);
        Mouse(QEvent::MouseButtonRelease, QPoint(c.column, 60), modifiers);
        CurvePoint p{};
        curve.GetPoint(1, &p);
        const double expected =
            c.seconds < 0 ? static_cast<double>(c.column - kLeft) / kW : c.seconds / 600;
        EXPECT_DOUBLE_EQ(p.x, expected) << c.what;
        EXPECT_DOUBLE_EQ(p.y, 0.5) << c.what;
    }
}

} // namespace
