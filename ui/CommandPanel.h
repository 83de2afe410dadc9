#pragma once

#include <QObject>

#include <vector>

class QWidget;

// The commands panel at the window's left: Start, Restore, New, Open, Save, Save As and the
// user's guide, skinned buttons drawn over the background picture. It tells which was pressed.
class CommandPanel : public QObject
{
    Q_OBJECT

public:
    explicit CommandPanel(QWidget& window);

    // Names the buttons; the buttons in Tab order.
    std::vector<QWidget*> SetUpKeyboard();

signals:
    void Command(int id);

private:
    QWidget& m_window;
};
