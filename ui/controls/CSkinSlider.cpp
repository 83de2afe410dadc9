#include "ui/controls/CSkinSlider.h"

#include "res/Resources.h"
#include "ui/controls/DrawBitmap.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>

CSkinSlider::CSkinSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    // No background fill: Qt paints the parent under the slider and the slider adds only its
    // two pictures on top.
    setAutoFillBackground(false);
}

void CSkinSlider::SetBitmaps(int channelId, int thumbId)
{
    // Sizes in logical pixels, whatever the pictures' scale.
    m_bmpChannel = res::LoadBitmap(channelId);
    m_cxChannel = m_bmpChannel.deviceIndependentSize().toSize().width();
    m_cyChannel = m_bmpChannel.deviceIndependentSize().toSize().height();
    m_bmpThumb = res::LoadBitmap(thumbId);
    m_cxThumb = m_bmpThumb.deviceIndependentSize().toSize().width();
    m_cyThumb = m_bmpThumb.deviceIndependentSize().toSize().height();
}

bool CSkinSlider::HasBitmaps() const
{
    return !m_bmpChannel.isNull() && !m_bmpThumb.isNull();
}

QRect CSkinSlider::HandleRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

QPoint CSkinSlider::ChannelOrigin() const
{
    const QRect client = rect();
    // Each half is an integer division of its own; the channel sits 2 pixels low.
    return QPoint(client.left() + client.width() / 2 - m_cxChannel / 2,
                  client.top() + client.height() / 2 - m_cyChannel / 2 + 2);
}

QPoint CSkinSlider::ThumbOrigin() const
{
    const QRect handle = HandleRect();
    return QPoint(handle.left() + handle.width() / 2 - m_cxThumb / 2,
                  handle.top() + handle.height() / 2 - m_cyThumb / 2);
}

void CSkinSlider::OnPaint()
{
    QPainter painter(this);
    // A slider that is off is drawn faint, as the skin's disabled texts are.
    if (!isEnabled())
        painter.setOpacity(kDisabledOpacity);
    DrawBitmap(painter, ChannelOrigin(), m_bmpChannel);
    DrawBitmap(painter, ThumbOrigin(), m_bmpThumb);
    painter.setOpacity(1.0);
    if (m_focus.Shown()) {
        // The keyboard's place, as the skin's buttons mark it: a dotted line round the control
        // in the skin's text colour.
        painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void CSkinSlider::OnMouseMove(QMouseEvent* event)
{
    update();
    QSlider::mouseMoveEvent(event);
}

void CSkinSlider::OnKeyDown(QKeyEvent* event)
{
    m_focus.KeysUsed(); // show where they go
    update();
    QSlider::keyPressEvent(event);
}

bool CSkinSlider::OnMouseWheel(QWheelEvent* event)
{
    update();
    QSlider::wheelEvent(event);
    return event->isAccepted();
}

void CSkinSlider::paintEvent(QPaintEvent* event)
{
    if (!HasBitmaps()) {
        QSlider::paintEvent(event);
        return;
    }
    OnPaint();
}

void CSkinSlider::mouseMoveEvent(QMouseEvent* event)
{
    OnMouseMove(event);
}

void CSkinSlider::keyPressEvent(QKeyEvent* event)
{
    OnKeyDown(event);
}

void CSkinSlider::wheelEvent(QWheelEvent* event)
{
    OnMouseWheel(event);
}
