/*
 * Tracks whether Tab or Shift+Tab brought a control its focus, through a filter installed on the
 * control itself.
 */
#include "ui/controls/KeyboardFocus.h"

#include <QFocusEvent>
#include <QWidget>

KeyboardFocus::KeyboardFocus(QWidget* control) : m_control(control)
{
    control->installEventFilter(this);
}

bool KeyboardFocus::Shown() const
{
    return m_bKeyboard && m_control->hasFocus();
}

bool KeyboardFocus::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // A click or activation clears the flag; the filter never consumes an event.
        m_bKeyboard = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
    } else if (event->type() == QEvent::FocusOut) {
        m_bKeyboard = false;
    }
    return QObject::eventFilter(watched, event);
}
