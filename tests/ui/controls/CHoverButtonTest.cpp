/*
 * Tests a button that takes its look from a bitmap strip of three cells, sizes itself to one cell,
 * and paints the cell that matches its state. The fixture puts the button at (40,30) in a flat
 * window, loads the 99x32 strip and shows the window. It then cuts the same strip into three 33x32
 * reference cells, so each test can compare a grabbed face pixel for pixel with the normal,
 * pressed or hover cell. The tests drive the button with QTest or hand-built mouse, key and help
 * events, and check its faces, its clicked counts, the focus mark and the tooltip state.
 */
#include "ui/controls/CHoverButton.h"
#include "ControlsTestSupport.h"
#include "res/ButtonLayout.h"
#include "res/Resources.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QToolTip>

namespace {

class HoverButton : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The button is a Qt child of m_parent, so the parent deletes it and no teardown is
        // needed.
        m_button = new CHoverButton(&m_parent);
        m_button->move(40, 30);
        // A fatal assertion in SetUp makes gtest skip the test body, so no test runs against a
        // button without a strip.
        ASSERT_TRUE(m_button->LoadStrip(res::kBitmapRestore));
        // The window must be exposed before grabs and QTest mouse events reach the button.
        m_parent.ShowAndWait();
        // Converted to RGB32, the same format Grab returns, so QImage equality compares pixels and
        // not formats.
        const QImage strip =
            res::LoadBitmap(res::kBitmapRestore).toImage().convertToFormat(QImage::Format_RGB32);
        // Cell i starts at x = 33 * i: 0 is the normal cell, 33 the pressed cell and 66 the hover
        // cell, as the accessors below name them.
        for (int i = 0; i < 3; ++i)
            m_cells[i] = strip.copy(i * 33, 0, 33, 32);
    }

    QImage Face() { return Grab(*m_button); }
    const QImage& Normal() const { return m_cells[0]; }
    const QImage& Pressed() const { return m_cells[1]; }
    const QImage& Hover() const { return m_cells[2]; }

    // (16,16) lies inside the 33x32 face. Leave goes to (250,180) on the 300x200 parent, well
    // clear of the button that spans (40,30) to (72,61).
    void Enter() { QTest::mouseMove(m_button, QPoint(16, 16)); }
    void Leave() { QTest::mouseMove(&m_parent, QPoint(250, 180)); }

    FlatParent m_parent;
    CHoverButton* m_button = nullptr;
    QImage m_cells[3];
};

// Loading a strip resizes the button to one cell at its current top-left: 99 / 3 = 33 wide and the
// full 32 high. The second loop checks every main-window button against the rectangle it is given.
TEST(HoverButtonStrip, ButtonTakesOneCellWhereverItStands)
{
    FlatParent parent;
    const QPoint places[] = {{0, 0}, {57, 113}, {250, 170}};
    for (const QPoint& at : places) {
        CHoverButton button(&parent);
        button.move(at);
        EXPECT_TRUE(button.LoadStrip(res::kBitmapRestore)); // 99x32
        EXPECT_EQ(button.geometry(), QRect(at, QSize(33, 32)));
    }
    for (const ButtonPlacement& placement : MainWindowButtons()) {
        CHoverButton button(&parent);
        button.move(placement.rect.topLeft());
        button.LoadStrip(placement.strip);
        EXPECT_EQ(button.geometry(), placement.rect) << placement.command;
    }
}

// LoadStrip returns false here, and the size set by setGeometry stays. sizeHint is 0x0 because no
// cell has been loaded.
TEST(HoverButtonStrip, UnknownStripIsRefusedAndLeavesTheSizeAlone)
{
    FlatParent parent;
    CHoverButton button(&parent);
    button.setGeometry(5, 5, 20, 10);
    EXPECT_FALSE(button.LoadStrip(133));
    EXPECT_EQ(button.size(), QSize(20, 10));
    EXPECT_EQ(button.sizeHint(), QSize(0, 0));
}

// The focus shows as a dotted line only when Tab brought it; the face is the same otherwise.
TEST_F(HoverButton, ADottedLineShowsTheFocusTabBrought)
{
    EXPECT_EQ(m_button->focusPolicy(), Qt::TabFocus);
    ASSERT_TRUE(m_button->hasFocus()); // given by the window's activation
    EXPECT_EQ(Face(), Normal());
    m_button->clearFocus();
    // After clearFocus, a Tab from the parent gives the button focus again, this time with a Tab
    // reason, so the same button must now look different.
    QTest::keyClick(&m_parent, Qt::Key_Tab);
    ASSERT_TRUE(m_button->hasFocus());
    const QImage focused = Face();
    EXPECT_NE(focused, Normal());
    EXPECT_EQ(focused.pixel(0, 0), Normal().pixel(0, 0)); // the line stays inside the face
    m_button->clearFocus();
    EXPECT_EQ(Face(), Normal());
}

TEST_F(HoverButton, ShowsNormalThenHoverThenNormalAsThePointerComesAndGoes)
{
    EXPECT_EQ(Face(), Normal());
    Enter();
    EXPECT_TRUE(m_button->IsHovering());
    EXPECT_EQ(Face(), Hover());
    // A second move inside the button keeps the hover face, so the face does not flicker.
    QTest::mouseMove(m_button, QPoint(20, 10));
    EXPECT_EQ(Face(), Hover());
    Leave();
    EXPECT_FALSE(m_button->IsHovering());
    EXPECT_EQ(Face(), Normal());
}

// The press shows the pressed cell before any click is emitted. The release inside emits clicked
// exactly once, and the face returns to hover because the pointer is still over the button.
TEST_F(HoverButton, PressedWinsOverHoverAndReleaseClicksOnceBackToHover)
{
    QSignalSpy clicks(m_button, &QAbstractButton::clicked);
    Enter();
    QTest::mousePress(m_button, Qt::LeftButton, {}, QPoint(16, 16));
    EXPECT_EQ(Face(), Pressed());
    EXPECT_EQ(clicks.count(), 0);
    QTest::mouseRelease(m_button, Qt::LeftButton, {}, QPoint(16, 16));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(Face(), Hover());
}

TEST_F(HoverButton, PressedShowsWithoutHoverAndDisabledLooksNormal)
{
    // setDown forces the pressed face without the pointer ever entering, so the pressed face does
    // not depend on hover. A disabled button has no cell of its own and falls back to the normal
    // cell.
    m_button->setDown(true);
    EXPECT_EQ(Face(), Pressed());
    m_button->setDown(false);
    m_button->setEnabled(false);
    EXPECT_EQ(Face(), Normal());
}

TEST_F(HoverButton, DoubleClickGivesTwoClicks)
{
    QSignalSpy clicks(m_button, &QAbstractButton::clicked);
    QTest::mouseDClick(m_button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks.count(), 2);

    // The same without a second press before the double-click, as some systems send it.
    clicks.clear();
    const QPointF at(10, 10);
    const QPointF global = m_button->mapToGlobal(at);
    // The held buttons are empty only for the release, the way a real release reports them.
    auto send = [&](QEvent::Type type) {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, global, Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(m_button, &event);
    };
    send(QEvent::MouseButtonPress);
    send(QEvent::MouseButtonRelease);
    // This sequence has only one press, so the double-click event itself must count as the second
    // click's press.
    send(QEvent::MouseButtonDblClick);
    send(QEvent::MouseButtonRelease);
    EXPECT_EQ(clicks.count(), 2);
}

// Loading a strip while hovering resets the hover state. The face turns normal, moves inside do
// not bring hover back, and only leaving and entering again does.
TEST_F(HoverButton, LoadStripWhileHoveringShowsNormalUntilThePointerLeavesAndReturns)
{
    Enter();
    ASSERT_EQ(Face(), Hover());
    m_button->LoadStrip(res::kBitmapRestore);
    EXPECT_EQ(Face(), Normal());
    QTest::mouseMove(m_button, QPoint(5, 5));
    QTest::mouseMove(m_button, QPoint(25, 20));
    EXPECT_EQ(Face(), Normal());
    Leave();
    Enter();
    EXPECT_EQ(Face(), Hover());
}

TEST_F(HoverButton, SecondSetTipChangesOnlyTheText)
{
    // A null text, even with the active flag set, leaves no text and no active tip.
    m_button->SetTip(nullptr, true);
    EXPECT_EQ(m_button->TipText(), QString());
    EXPECT_FALSE(m_button->IsTipActive());

    m_button->SetTip("Restore all values", true);
    EXPECT_EQ(m_button->toolTip(), QStringLiteral("Restore all values"));
    // The tip's area is the whole 33x32 button when the tip is first set.
    EXPECT_EQ(m_button->TipArea(), QRect(0, 0, 33, 32));

    m_button->resize(60, 40);
    m_button->SetTip("Änother text", true);
    EXPECT_EQ(m_button->toolTip(), QStringLiteral("Änother text"));
    EXPECT_EQ(m_button->TipArea(), QRect(0, 0, 33, 32)) << "the tool keeps its first area";

    // Once a tip exists, a later call with null text and false still leaves it active.
    m_button->SetTip(nullptr, false);
    EXPECT_TRUE(m_button->IsTipActive());
}

TEST_F(HoverButton, TipShowsOnlyWhenActiveAndInsideItsArea)
{
    // Sends a ToolTip help event and reports whether the button accepted it, which is how the
    // button signals that it showed a tip.
    auto tipShown = [&](QPoint at) {
        QHelpEvent help(QEvent::ToolTip, at, m_button->mapToGlobal(at));
        QApplication::sendEvent(m_button, &help);
        return help.isAccepted();
    };
    m_button->SetTip("Start a new mix", false);
    EXPECT_FALSE(tipShown(QPoint(10, 10)));
    m_button->SetTip("Start a new mix", true);
    EXPECT_TRUE(tipShown(QPoint(10, 10)));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Start a new mix"));
    m_button->resize(60, 40);
    // (50,35) lies inside the resized 60x40 button but outside the 33x32 area the tool kept.
    EXPECT_FALSE(tipShown(QPoint(50, 35))) << "outside the tool's area";
    // Hides the global tooltip so it does not carry over into later tests.
    QToolTip::hideText();
}

} // namespace
