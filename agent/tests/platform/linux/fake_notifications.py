#!/usr/bin/python3
"""A stand-in for the desktop's notification server on the session bus.

Each Notify call is appended as one JSON line to $FAKE_NOTIFICATIONS_LOG. GetCapabilities
answers the comma-separated list in the file $FAKE_NOTIFICATIONS_CAPS, read at every call.
A notification titled "fail" is answered with a D-Bus error. argv[1] is touched once the
name is owned.
"""
import json
import os
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

INTERFACE = "org.freedesktop.Notifications"


class Failed(dbus.DBusException):
    _dbus_error_name = "org.freedesktop.Notifications.Error.Failed"


class FakeNotifications(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.next_id = 0

    @dbus.service.method(INTERFACE, in_signature="", out_signature="as")
    def GetCapabilities(self):
        try:
            with open(os.environ["FAKE_NOTIFICATIONS_CAPS"]) as caps:
                return [c for c in caps.read().strip().split(",") if c]
        except FileNotFoundError:
            return ["body"]

    @dbus.service.method(INTERFACE, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, timeout):
        if summary == "fail":
            raise Failed("refused on purpose")
        self.next_id += 1
        record = {
            "app_name": str(app_name),
            "replaces_id": int(replaces_id),
            "app_icon": str(app_icon),
            "summary": str(summary),
            "body": str(body),
            "actions": [str(a) for a in actions],
            "hints": {str(k): str(v) for k, v in hints.items()},
            "expire_timeout": int(timeout),
        }
        with open(os.environ["FAKE_NOTIFICATIONS_LOG"], "a") as log:
            log.write(json.dumps(record) + "\n")
        return self.next_id

    @dbus.service.method(INTERFACE, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("fake", "tavrin-tests", "1.0", "1.2")


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName(INTERFACE, bus, do_not_queue=True)
    service = FakeNotifications(bus)
    open(sys.argv[1], "w").close()
    GLib.MainLoop().run()
    del name, service


if __name__ == "__main__":
    main()
