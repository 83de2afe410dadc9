/*
 * Creates the command buttons from the window's template and turns each press into a Command
 * signal carrying that button's id. SetUpKeyboard finds the same buttons again by id and names
 * them. It returns them in Tab order, which puts Guide last rather than where it was created.
 */
#include "ui/CommandPanel.h"

#include "res/ResourceIds.h"
#include "ui/TemplateControls.h"
#include "ui/controls/CHoverButton.h"

CommandPanel::CommandPanel(QWidget& window) : QObject(&window), m_window(window)
{
    for (CHoverButton* button : CreateCommandButtons(
             window, {ID_START, ID_RESTORE, ID_NEW, ID_GUIDE, ID_OPEN, ID_SAVE, ID_SAVE_AS})) {
        // The id is read back from the button's object name; a name that is not a number gives 0.
        const int command = button->objectName().toInt();
        connect(button, &QAbstractButton::clicked, this,
                [this, command] { emit Command(command); });
    }
}

std::vector<QWidget*> CommandPanel::SetUpKeyboard()
{
    const auto button = [this](int id) { return TemplateControl<QWidget>(m_window, id); };
    return NameTabStops({{button(ID_START), IDS_NAME_START},
                         {button(ID_RESTORE), IDS_NAME_RESTORE},
                         {button(ID_NEW), IDS_NAME_NEW},
                         {button(ID_OPEN), IDS_NAME_OPEN},
                         {button(ID_SAVE), IDS_NAME_SAVE},
                         {button(ID_SAVE_AS), IDS_NAME_SAVE_AS},
                         {button(ID_GUIDE), IDS_NAME_GUIDE}});
}
