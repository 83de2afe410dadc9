#pragma once

#include <QObject>

class QWidget;

// Whether a skinned control marks its focus: only where the keyboard brought it (Tab or
// Shift+Tab) or has used it since, so that a window's activation, a program's choice or a
// click leaves the face as it is. Watches the control's focus events; the control repaints
// on them as every widget does.
class KeyboardFocus : public QObject
{
public:
    explicit KeyboardFocus(QWidget* control);

    // The mark shows: the control has the focus and the keyboard brought or used it.
    bool Shown() const;
    // The keys are in use: the mark shows while the focus stays.
    void KeysUsed() { m_bKeyboard = true; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_control;
    bool m_bKeyboard = false;
};
