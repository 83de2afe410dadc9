#include "ui/FocusMarkStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPen>
#include <QStyleOption>
#include <QWidget>

namespace {

// The mark stands this many pixels inside the control's edge, clear of its frame.
constexpr int kInset = 3;

void DrawMark(QPainter& painter, const QRect& rect, const QPalette& palette)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(palette.color(QPalette::WindowText), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.restore();
}

} // namespace

FocusMarkStyle::FocusMarkStyle() : QProxyStyle(QApplication::style()->name())
{
    setParent(qApp);
}

FocusMarkStyle* FocusMarkStyle::Instance()
{
    static FocusMarkStyle* style = new FocusMarkStyle();
    return style;
}

void FocusMarkStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                   QPainter* painter, const QWidget* widget) const
{
    // The base style's own mark is a faint tint of the highlight colour: this one replaces it.
    if (element == PE_FrameFocusRect) {
        if (widget != nullptr && widget->hasFocus())
            DrawMark(*painter, widget->rect().adjusted(kInset, kInset, -kInset, -kInset),
                     option->palette);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void FocusMarkStyle::drawControl(ControlElement element, const QStyleOption* option,
                                 QPainter* painter, const QWidget* widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    // A push button's own focus frame may be no more than a tint of its bevel.
    if (element == CE_PushButton && widget != nullptr && widget->hasFocus())
        DrawMark(*painter, widget->rect().adjusted(kInset, kInset, -kInset, -kInset),
                 option->palette);
}

void FocusMarkStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                        QPainter* painter, const QWidget* widget) const
{
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    // A chooser draws no focus frame of its own unless the focus came by the keyboard.
    if (control == CC_ComboBox && widget != nullptr && widget->hasFocus())
        DrawMark(*painter, widget->rect().adjusted(kInset, kInset, -kInset, -kInset),
                 option->palette);
}

void MarkFocus(QWidget& control)
{
    control.setStyle(FocusMarkStyle::Instance());
}
