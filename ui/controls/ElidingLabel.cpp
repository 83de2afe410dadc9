#include "ui/controls/ElidingLabel.h"

#include <QPainter>
#include <QStyle>

QRect ElidingLabel::TextRect() const
{
    // QLabel's own rule: with a frame and no indent set, the text stands half an "x" in.
    int inset = indent();
    if (inset < 0)
        inset = frameWidth() > 0 ? fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 : 0;
    QRect text = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    if (alignment() & Qt::AlignRight)
        text.setRight(text.right() - inset);
    else if (!(alignment() & Qt::AlignHCenter))
        text.setLeft(text.left() + inset);
    return text;
}

QString ElidingLabel::ShownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, TextRect().width());
}

void ElidingLabel::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    drawFrame(&painter);
    style()->drawItemText(&painter, TextRect(), static_cast<int>(alignment()), palette(),
                          isEnabled(), ShownText(), foregroundRole());
}
