/*
 * Builds the window's widgets from its dialog template and its button table.
 * CreateTemplateControls turns each template control into a Qt widget chosen by kind and style in
 * CreateControl, then places it at its pixel rectangle, names it by its id and sets its
 * visibility. CreateCommandButtons makes hover buttons for the chosen commands from the main
 * window's button table. NameTabStops gives controls accessible names and returns them in tab
 * order; SetBuddies ties labels to controls by their text.
 */
#include "ui/TemplateControls.h"

#include "engine/text/StringTable.h"
#include "res/ButtonLayout.h"
#include "ui/PlaylistTable.h"
#include "ui/controls/CHoverButton.h"
#include "ui/controls/CSkinSlider.h"
#include "ui/controls/ElidingLabel.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

#include <algorithm>

namespace {

// Horizontal alignment from the style bits, right before centre, else left; vertical centre only
// with the centre-image bit, else top.
Qt::Alignment StaticAlignment(const DialogControl& control)
{
    Qt::Alignment alignment = Qt::AlignLeft;
    if (control.Has(dlgstyle::StaticRight))
        alignment = Qt::AlignRight;
    else if (control.Has(dlgstyle::StaticCenter))
        alignment = Qt::AlignHCenter;
    return alignment | (control.Has(dlgstyle::StaticCenterImage) ? Qt::AlignVCenter : Qt::AlignTop);
}

QWidget* CreateControl(QWidget& window, const DialogControl& control)
{
    const QString text = QString::fromUtf8(control.text);
    switch (control.kind) {
    // The list box becomes the playlist table, with a one-pixel sunken frame.
    case ControlKind::ListBox: {
        auto* table = new PlaylistTable(&window);
        table->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        table->setLineWidth(1);
        return table;
    }
    case ControlKind::Trackbar: {
        auto* slider = new CSkinSlider(&window);
        slider->setOrientation(Qt::Horizontal);
        return slider;
    }
    case ControlKind::Button: {
        // A button is a radio button when auto-radio, else a check box.
        if (control.Has(dlgstyle::AutoRadioButton))
            return new QRadioButton(text, &window);
        auto* check = new QCheckBox(text, &window);
        // Mirroring the layout direction puts the text left of the box.
        if (control.Has(dlgstyle::LeftText))
            check->setLayoutDirection(Qt::RightToLeft);
        return check;
    }
    case ControlKind::Static: {
        if (control.Has(dlgstyle::StaticBlackFrame))
            return new QWidget(&window); // the hidden place holder of the graph editor
        // A long output name ends in an ellipsis rather than a cut letter.
        auto* label = control.id == IDC_OUTPUT_NAME ? new ElidingLabel(text, &window)
                                                    : new QLabel(text, &window);
        label->setAlignment(StaticAlignment(control));
        if (control.Has(dlgstyle::StaticSunken)) {
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            label->setLineWidth(1);
        }
        return label;
    }
    // Progress bars get no widget; the caller skips a null.
    case ControlKind::ProgressBar:
        return nullptr;
    case ControlKind::ComboBox:
        return new QComboBox(&window);
    }
    // A kind outside the switch gets no widget either.
    return nullptr;
}

} // namespace

void CreateTemplateControls(QWidget& window, const DialogTemplate& layout)
{
    for (const DialogControl& control : layout.controls) {
        QWidget* widget = CreateControl(window, control);
        if (widget == nullptr)
            continue;
        widget->setGeometry(control.PixelRect());
        // The decimal id becomes the object name, so the widget can be found by its id; a control
        // without an id stays unnamed.
        if (control.id != kNoControlId)
            widget->setObjectName(QString::number(control.id));
        // Visibility is taken from the template.
        widget->setVisible(control.visible);
    }
}

std::vector<CHoverButton*> CreateCommandButtons(QWidget& window,
                                                std::initializer_list<int> commands)
{
    std::vector<CHoverButton*> buttons;
    // Buttons come in the table's order, not the order of commands; a command not in the table
    // gets no button, and one listed twice still gets one.
    for (const ButtonPlacement& placement : MainWindowButtons()) {
        if (std::find(commands.begin(), commands.end(), placement.command) == commands.end())
            continue;
        auto* button = new CHoverButton(&window);
        button->setObjectName(QString::number(placement.command));
        button->LoadStrip(placement.strip);
        button->SetTip(LoadString(placement.tipStringId), true);
        button->setGeometry(placement.rect);
        button->show();
        button->update();
        buttons.push_back(button);
    }
    return buttons;
}

std::vector<QWidget*> NameTabStops(std::initializer_list<TabStop> stops)
{
    std::vector<QWidget*> order;
    for (const TabStop& stop : stops) {
        // A stop without a name keeps its own and still enters the order.
        if (stop.name) {
            const QString name = QString::fromUtf8(LoadString(*stop.name));
            stop.control->setAccessibleName(name);
            // A chooser's list opens as a window of its own: it is read under the same name.
            if (auto* combo = qobject_cast<QComboBox*>(stop.control))
                combo->view()->setAccessibleName(name);
        }
        // The order returned is the order of stops.
        order.push_back(stop.control);
    }
    return order;
}

void SetBuddies(QWidget& window, std::initializer_list<std::pair<const char*, QWidget*>> buddies)
{
    // Only direct children are searched, and a label must match the text exactly; each matching
    // label gets the control, and when several pairs share a text the last one listed wins.
    for (QLabel* label : window.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        for (const auto& [text, control] : buddies)
            if (label->text() == QLatin1String(text))
                label->setBuddy(control);
}
