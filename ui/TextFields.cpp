/*
 * Two passes over the window's direct children: unnamed labels first take their text's width, then
 * each named right-aligned label is measured against those final widths.
 */
#include "ui/TextFields.h"

#include <QLabel>
#include <QWidget>

#include <algorithm>

namespace {

constexpr int kGapPixels = 4; // between a readout and the control before it

bool SameRow(const QRect& a, const QRect& b)
{
    // Both ranges are closed, since bottom() is the last row: tops 10 and 29 with bottoms 29 and
    // 40 share row 29.
    return a.top() <= b.bottom() && b.top() <= a.bottom();
}

} // namespace

void FitTextFields(QWidget& window)
{
    const QList<QWidget*> children = window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        auto* label = qobject_cast<QLabel*>(child);
        if (label != nullptr && label->objectName().isEmpty())
            label->resize(label->sizeHint().width(), label->height());
    }
    for (QWidget* child : children) {
        auto* readout = qobject_cast<QLabel*>(child);
        if (readout == nullptr || readout->objectName().isEmpty() ||
            !(readout->alignment() & Qt::AlignRight))
            continue;
        QRect field = readout->geometry();
        int left = -1;
        for (QWidget* other : children) {
            const QRect rect = other->geometry();
            if (other != readout && SameRow(rect, field) && rect.left() < field.left())
                left = std::max(left, rect.right() + 1 + kGapPixels);
        }
        if (left >= 0) {
            field.setLeft(left);
            readout->setGeometry(field);
        }
    }
}
