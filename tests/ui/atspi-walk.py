#!/usr/bin/env python3
"""Prints the accessible tree of one application as a screen reader reads it through AT-SPI:
one line per node, "role<TAB>name", depth first, where the name is the one a screen reader
says: the node's own name, or its label's (the node it is labelled by) when its own name is
empty or only what it shows.
Waits up to 20 s for the application to register.

A control that is named only by what it currently shows (a chooser by its current item, a
field by its text) is not named at all for a screen reader: each is reported on stderr, and
the exit status is then 3. Exit status 2 when the accessibility bus cannot be reached, 1 when
the application does not register on it.

    atspi-walk.py <application name>
"""
import sys
import time

import dbus

ACCESSIBLE = "org.a11y.atspi.Accessible"
ROOT = "/org/a11y/atspi/accessible/root"


def a11y_bus():
    session = dbus.SessionBus()
    launcher = session.get_object("org.a11y.Bus", "/org/a11y/bus")
    address = dbus.Interface(launcher, "org.a11y.Bus").GetAddress()
    return dbus.bus.BusConnection(str(address))


def children(bus, name, path):
    node = dbus.Interface(bus.get_object(name, path), ACCESSIBLE)
    return [(str(child[0]), str(child[1])) for child in node.GetChildren()]


def describe(bus, name, path):
    obj = bus.get_object(name, path)
    role = str(dbus.Interface(obj, ACCESSIBLE).GetRoleName())
    label = str(obj.Get(ACCESSIBLE, "Name", dbus_interface="org.freedesktop.DBus.Properties"))
    return role, label


TEXT = "org.a11y.atspi.Text"
RELATION_LABELLED_BY = 2
# Controls whose name must say what they are for, not what they show.
VALUE_CONTROLS = ("combo box", "slider", "spin button", "text", "entry", "list", "table",
                  "chart", "scroll bar", "progress bar", "password text")


def interfaces(bus, name, path):
    node = dbus.Interface(bus.get_object(name, path), ACCESSIBLE)
    return [str(i) for i in node.GetInterfaces()]


def label_of(bus, name, path):
    """The name of the node this one is labelled by; empty for none."""
    node = dbus.Interface(bus.get_object(name, path), ACCESSIBLE)
    for kind, targets in node.GetRelationSet():
        if int(kind) != RELATION_LABELLED_BY:
            continue
        for target in targets:
            label = describe(bus, str(target[0]), str(target[1]))[1]
            if label:
                return label
    return ""


def shown_text(bus, name, path, role):
    """What the control shows: its text, or a chooser's current item."""
    if TEXT in interfaces(bus, name, path):
        text = dbus.Interface(bus.get_object(name, path), TEXT)
        return str(text.GetText(0, -1))
    if role == "combo box":
        # Its items, as its list holds them: a chooser named like one of them is named by what
        # it shows (AT-SPI marks none of them as the current one).
        own = describe(bus, name, path)[1]
        for list_name, list_path in children(bus, name, path):
            for item_name, item_path in children(bus, list_name, list_path):
                if describe(bus, item_name, item_path)[1] == own:
                    return own
    return None


def main():
    wanted = sys.argv[1]
    try:
        bus = a11y_bus()
    except dbus.DBusException as error:
        print(f"atspi-walk: no accessibility bus: {error}", file=sys.stderr)
        return 2
    deadline = time.time() + 20
    app = None
    while app is None and time.time() < deadline:
        for name, path in children(bus, "org.a11y.atspi.Registry", ROOT):
            try:
                if describe(bus, name, path)[1] == wanted:
                    app = (name, path)
            except dbus.DBusException:
                continue
        if app is None:
            time.sleep(0.5)
    if app is None:
        registered = []
        for name, path in children(bus, "org.a11y.atspi.Registry", ROOT):
            try:
                registered.append(describe(bus, name, path)[1])
            except dbus.DBusException:
                continue
        print(f"atspi-walk: {wanted} did not register on the accessibility bus "
              f"(registered: {', '.join(registered) or 'none'})", file=sys.stderr)
        return 1
    pending = [app]
    seen = 0
    unnamed = []
    while pending and seen < 2000:
        name, path = pending.pop()
        role, own = describe(bus, name, path)
        shown = shown_text(bus, name, path, role) if role in VALUE_CONTROLS else None
        # A name that only repeats what the control shows says nothing: the label speaks.
        named = own if own and own != shown else ""
        label = "" if named else label_of(bus, name, path)
        print(f"{role}\t{named or label or own}")
        seen += 1
        if role in VALUE_CONTROLS and not (named or label):
            unnamed.append(f"{role} '{own}'")
        # A table's cells and a list's items are the control's own parts; a chooser's list is
        # a control of its own.
        if role not in ("table", "list"):
            pending.extend(reversed(children(bus, name, path)))
    for control in unnamed:
        print(f"atspi-walk: named by what it shows alone: {control}", file=sys.stderr)
    return 3 if unnamed else 0


if __name__ == "__main__":
    sys.exit(main())
