#pragma once

#include "engine/text/StringIds.h"
#include "res/DialogTemplate.h"

#include <QWidget>

#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

class CHoverButton;
struct ButtonPlacement;

// The main window's controls as its dialog template lays them out, and what its panels do
// alike to the controls they own: the skinned command buttons, the accessible names with the
// Tab order, and the labels that are buddies.

// Every control of layout as a direct child of window, in the template's order, each named
// after its id; the graph editor's place holder is a hidden plain widget (the curve panel puts the
// editor in its place and removes it).
void CreateTemplateControls(QWidget& window, const DialogTemplate& layout);

// The direct child of window with control or command id, as Control; null for none.
template <class Control> Control* TemplateControl(const QWidget& window, int id)
{
    return dynamic_cast<Control*>(
        window.findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly));
}

// The command buttons of window among these commands, in the order of the button layout.
std::vector<CHoverButton*> CreateCommandButtons(QWidget& window,
                                                std::initializer_list<int> commands);

// One stop of the Tab key: the control, and its accessible name when its own text or its
// accessible interface does not name it.
struct TabStop
{
    QWidget* control;
    std::optional<StringId> name;
};

// Names each stop that has a name; the controls in their Tab order.
std::vector<QWidget*> NameTabStops(std::initializer_list<TabStop> stops);

// Each label of window whose text (in the dialog template) is given becomes the buddy of its
// control: a screen reader hears the control labelled by it.
void SetBuddies(QWidget& window, std::initializer_list<std::pair<const char*, QWidget*>> buddies);
