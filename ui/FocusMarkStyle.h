#pragma once

#include <QProxyStyle>

// The style of the controls Qt draws itself on the skin (the mixing window's Cancel, the
// message boxes' buttons, the main window's choosers): as the application's style, but the
// keyboard's place is marked as on the skin's own buttons and sliders, with a dotted line
// round the control in the skin's text colour, plain to see on its grey, whenever it has the
// focus.
class FocusMarkStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // The one style the program's windows share; lives as long as the application.
    static FocusMarkStyle* Instance();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;

private:
    FocusMarkStyle();
};

// Gives control the focus mark (FocusMarkStyle).
void MarkFocus(QWidget& control);
