#!/usr/bin/env python3
"""Prints the accessible tree of one application as a screen reader reads it through AT-SPI:
one line per node, "role<TAB>name", depth first. Waits up to 20 s for the application to
register. Exit status 2 when the accessibility bus cannot be reached, 1 when the application
does not register on it.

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
    while pending and seen < 2000:
        name, path = pending.pop()
        role, label = describe(bus, name, path)
        print(f"{role}\t{label}")
        seen += 1
        # A table's cells and a list's items are the control's own parts.
        if role not in ("table", "list", "combo box"):
            pending.extend(reversed(children(bus, name, path)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
