/*
 * Tests a slider painted from two pictures, a channel and a thumb, over a parent filled with one
 * ground colour. ProbeSlider asks the style where its handle stands and counts paint events. The
 * fixture places a 70x23 slider with range 0 to 100 at (20,40), gives it both pictures and shows
 * the parent. Each test crops the parent's grab to the slider and compares pixels: the channel at
 * offset (4,3), the thumb centred on the style's handle, and ground everywhere else. The tests
 * also check the faint disabled look, the focus frame, and that keys, the wheel and dragging move
 * the thumb to where the style puts the handle.
 */
#include "ui/controls/CSkinSlider.h"
#include "ControlsTestSupport.h"
#include "res/Resources.h"

#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>

namespace {

// Opens the slider's own style option so a test can ask the style for the handle
// independently of the slider's painting, and counts paints.
class ProbeSlider : public CSkinSlider
{
public:
    using CSkinSlider::CSkinSlider;

    // Uses the same option the slider builds for itself, so the rectangle is where the style
    // places the handle for the current value and size.
    QRect StyleHandle() const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // Counted before painting, so SettlePaint notices any paint that begins after its
        // snapshot.
        ++paints;
        CSkinSlider::paintEvent(event);
    }
};

// RGB32 matches the grabbed faces, so the pictures can be compared pixel for pixel.
QImage Picture(int id)
{
    return res::LoadBitmap(id).toImage().convertToFormat(QImage::Format_RGB32);
}

class SkinSlider : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_slider = new ProbeSlider(&m_parent);
        m_slider->setGeometry(20, 40, 70, 23);
        m_slider->setRange(0, 100);
        m_slider->SetBitmaps(res::kBitmapChannel, res::kBitmapThumb);
        m_parent.ShowAndWait();
    }

    // Where the thumb picture must stand: centred on the style's handle, halves truncated.
    QPoint ExpectedThumb() const
    {
        const QRect h = m_slider->StyleHandle();
        // The thumb is 8x16, so the 4 and the 8 are its half sizes. For example, a handle at left
        // 30 with width 9 gives 30 + 4 - 4 = 30.
        return QPoint(h.left() + h.width() / 2 - 4, h.top() + h.height() / 2 - 8);
    }

    // The slider as the window shows it, with the parent painted under it.
    QImage Face() { return Grab(m_parent).copy(m_slider->geometry()); }

    // True only when the thumb-sized region at that point equals the thumb picture exactly.
    bool ThumbAt(const QImage& face, QPoint at) const
    {
        return face.copy(QRect(at, m_thumb.size())) == m_thumb;
    }

    // Waits up to 1000 ms for a paint later than the snapshot and returns false if none comes. It
    // is used after value changes whose repaint only arrives later.
    bool SettlePaint()
    {
        const int before = m_slider->paints;
        return QTest::qWaitFor([&] { return m_slider->paints > before; }, 1000);
    }

    FlatParent m_parent;
    ProbeSlider* m_slider = nullptr;
    const QImage m_channel = Picture(res::kBitmapChannel);
    const QImage m_thumb = Picture(res::kBitmapThumb);
    const QRgb m_ground = qRgb(255, 0, 255);
};

TEST_F(SkinSlider, PaintsOnlyTheChannelAtFourThreeAndTheThumb)
{
    m_slider->setValue(50);
    const QImage face = Face();
    // Outside the thumb, every pixel must belong either to the 63x20 channel at (4,3) or to the
    // ground, so the slider paints nothing else.
    const QRect channel(QPoint(4, 3), QSize(63, 20)); // 35 - 31, 11 - 10 + 2
    const QRect thumb(ExpectedThumb(), QSize(8, 16));
    EXPECT_TRUE(ThumbAt(face, thumb.topLeft()));
    for (int y = 0; y < face.height(); ++y) {
        for (int x = 0; x < face.width(); ++x) {
            const QPoint p(x, y);
            if (thumb.contains(p))
                continue;
            const QRgb expected =
                channel.contains(p) ? m_channel.pixel(p - channel.topLeft()) : m_ground;
            // ASSERT stops at the first wrong pixel instead of reporting thousands of failures.
            ASSERT_EQ(face.pixel(p), expected) << "at " << x << "," << y;
        }
    }
}

// A slider that is off shows its pictures faint over the ground, so that it looks off.
TEST_F(SkinSlider, ADisabledSliderIsDrawnFaint)
{
    m_slider->setValue(50);
    const QImage enabled = Face();
    m_slider->setEnabled(false);
    const QImage disabled = Face();
    // Every pixel lies nearer the ground: the pictures show through at a fraction of their
    // strength.
    const QColor ground = QColor::fromRgb(m_ground);
    // Sums each pixel's per-channel distance from the ground. Ground pixels add zero, so the sum
    // measures how much of the pictures shows.
    const auto away = [&](const QImage& face) {
        double sum = 0;
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x) {
                const QColor c = face.pixelColor(x, y);
                sum += std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) +
                       std::abs(c.blue() - ground.blue());
            }
        return sum;
    };
    // The disabled sum must lie within kDisabledOpacity plus or minus 0.2 of the enabled sum. For
    // an opacity of 0.5, that is between 0.3 and 0.7 times the enabled sum.
    EXPECT_LT(away(disabled), away(enabled) * (CSkinSlider::kDisabledOpacity + 0.2));
    EXPECT_GT(away(disabled), away(enabled) * (CSkinSlider::kDisabledOpacity - 0.2));
    EXPECT_NE(disabled, enabled);
}

// Focus reached by the keyboard, or the keys used, frames the slider with a dotted line of
// the text colour; the window's activation and the focus gone leave no mark.
TEST_F(SkinSlider, KeyboardFocusIsFramedByADottedLine)
{
    const QRgb text = m_slider->palette().color(QPalette::WindowText).rgb();
    // A dotted line lights about half of the top row and half of the bottom row, so together they
    // pass half the width. Without a frame, the count stays near zero.
    const auto marked = [&](const QImage& face) {
        int dots = 0;
        for (int x = 0; x < face.width(); ++x)
            dots += (face.pixel(x, 0) == text) + (face.pixel(x, face.height() - 1) == text);
        return dots > face.width() / 2;
    };
    m_slider->setFocus(Qt::ActiveWindowFocusReason);
    EXPECT_FALSE(marked(Face()));
    m_slider->clearFocus();
    m_slider->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(marked(Face()));
    m_slider->clearFocus();
    EXPECT_FALSE(marked(Face()));
    // Mouse focus alone leaves no mark; using an arrow key afterwards brings the frame.
    m_slider->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(m_slider, Qt::Key_Right);
    EXPECT_TRUE(marked(Face()));
}

TEST_F(SkinSlider, ThumbFollowsTheStylesHandleAtMinimumMiddleAndMaximum)
{
    int previousX = -1;
    // The thumb's x must rise strictly across 0, 50 and 100, so it moves from left to right.
    for (int value : {0, 50, 100}) {
        m_slider->setValue(value);
        const QPoint at = ExpectedThumb();
        EXPECT_TRUE(ThumbAt(Face(), at)) << "value " << value;
        EXPECT_GT(at.x(), previousX) << "value " << value;
        previousX = at.x();
    }
}

TEST_F(SkinSlider, ArrowKeysMoveAndRepaint)
{
    m_slider->setValue(50);
    m_slider->setFocus();
    QSignalSpy changes(m_slider, &QSlider::valueChanged);
    QSignalSpy actions(m_slider, &QSlider::actionTriggered);
    const QPoint before = ExpectedThumb();

    // Each arrow step moves the value by 1. Three keys give three valueChanged and three
    // actionTriggered signals.
    QTest::keyClick(m_slider, Qt::Key_Right);
    EXPECT_EQ(m_slider->value(), 51);
    QTest::keyClick(m_slider, Qt::Key_Left);
    QTest::keyClick(m_slider, Qt::Key_Left);
    EXPECT_EQ(m_slider->value(), 49);
    EXPECT_EQ(changes.count(), 3);
    EXPECT_EQ(actions.count(), 3);

    QTest::keyClick(m_slider, Qt::Key_End);
    EXPECT_EQ(m_slider->value(), 100);
    // Waits for the repaint before grabbing, so Face shows the thumb at its new place.
    EXPECT_TRUE(SettlePaint());
    EXPECT_NE(ExpectedThumb(), before);
    EXPECT_TRUE(ThumbAt(Face(), ExpectedThumb()));
}

TEST_F(SkinSlider, WheelMovesAndRepaints)
{
    m_slider->setValue(50);
    m_slider->setFocus();
    QSignalSpy changes(m_slider, &QSlider::valueChanged);
    const QPointF at(35, 11);
    // One upward notch with a delta of 120 must raise the value and emit valueChanged exactly
    // once.
    QWheelEvent up(at, m_slider->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_slider, &up);
    EXPECT_TRUE(up.isAccepted());
    EXPECT_GT(m_slider->value(), 50);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_TRUE(SettlePaint());
    EXPECT_TRUE(ThumbAt(Face(), ExpectedThumb()));
}

TEST_F(SkinSlider, DraggingTheThumbMovesItAndSignalsTheOwner)
{
    m_slider->setValue(0);
    QSignalSpy moved(m_slider, &QSlider::sliderMoved);
    // Pressing the handle's centre grabs the thumb. Dragging it 30 pixels on a 70-pixel slider
    // moves the value past 30 of 100.
    const QPoint grip = m_slider->StyleHandle().center();
    QTest::mousePress(m_slider, Qt::LeftButton, {}, grip);
    QTest::mouseMove(m_slider, grip + QPoint(30, 0));
    QTest::mouseRelease(m_slider, Qt::LeftButton, {}, grip + QPoint(30, 0));
    EXPECT_GT(m_slider->value(), 30);
    EXPECT_GE(moved.count(), 1);
    EXPECT_TRUE(ThumbAt(Face(), ExpectedThumb()));
}

// Without SetBitmaps, the style draws the slider, so more than 50 pixels differ from the ground.
TEST(SkinSliderUnskinned, PaintsAsAPlainSliderUntilItHasPictures)
{
    FlatParent parent;
    CSkinSlider slider(&parent);
    slider.setGeometry(0, 0, 70, 23);
    const QImage face = Grab(parent).copy(slider.geometry());
    int painted = 0;
    for (int y = 0; y < face.height(); ++y) {
        for (int x = 0; x < face.width(); ++x)
            painted += face.pixel(x, y) != qRgb(255, 0, 255);
    }
    EXPECT_GT(painted, 50) << "the style draws a groove and handle";
}

} // namespace
