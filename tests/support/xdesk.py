"""Helpers for the Python window tests (the Node.js tests have x-desktop.mjs beside this): the
window manager, window lookups, states and pictures through the X tools, and the tray menu through
the StatusNotifier watcher and the item's exported menu."""
import os
import re
import subprocess
import time

import dbus


# How long one step (a window to appear, a report line, a file to arrive) may take on a heavily
# loaded machine: waits end as soon as what they wait for is there, so only a failure waits this long.
STEP_DEADLINE = 120.0


def wait_until(predicate, timeout=STEP_DEADLINE, what="condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what} ({predicate()!r})")
        time.sleep(0.05)


def holds_for(predicate, seconds=1.0):
    """True when predicate stays true for the whole period (a state that must not change)."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not predicate():
            return False
        time.sleep(0.05)
    return True


def run(*args):
    return subprocess.run(args, capture_output=True, text=True, check=False).stdout


def start_window_manager():
    wm = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    wait_until(lambda: "window id #" in run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"),
               what="openbox")
    return wm


def client_list():
    return {int(w, 16) for w in re.findall(r"0x[0-9a-f]+", run("xprop", "-root", "_NET_CLIENT_LIST"))}


def active_window():
    found = re.findall(r"0x[0-9a-f]+", run("xprop", "-root", "_NET_ACTIVE_WINDOW"))
    return int(found[0], 16) if found else 0


def wm_state(window):
    match = re.search(r"window state: (\w+)", run("xprop", "-id", str(window), "WM_STATE"))
    return match.group(1) if match else "Withdrawn"


def geometry(window):
    out = run("xdotool", "getwindowgeometry", str(window))
    position = re.search(r"Position: (-?\d+),(-?\d+)", out)
    size = re.search(r"Geometry: (\d+)x(\d+)", out)
    return (int(position.group(1)), int(position.group(2)), int(size.group(1)), int(size.group(2)))


def windows_of(pid, title):
    """The managed windows of process `pid` titled exactly `title`, in id order."""
    # --all: xdotool matches any one of the conditions otherwise.
    ids = run("xdotool", "search", "--all", "--pid", str(pid), "--name",
              f"^{re.escape(title)}$").split()
    clients = client_list()
    return sorted(int(w) for w in ids if int(w) in clients)


def find_window(pid, title, timeout=STEP_DEADLINE):
    return wait_until(lambda: next(iter(windows_of(pid, title)), None), timeout=timeout,
                      what=f"window {title!r}")


def activate(window):
    """Activates `window` and waits until it is the active one."""
    run("xdotool", "windowactivate", "--sync", str(window))
    wait_until(lambda: active_window() == window, what="window active")


def screenshot(window, path):
    subprocess.run(["import", "-window", str(window), path], check=True, timeout=STEP_DEADLINE)
    return path


def looks_rendered(path):
    """The web view paints a plain background until the page is rendered; a rendered page has
    contrast."""
    deviation = run("convert", path, "-colorspace", "Gray", "-format", "%[fx:standard_deviation]",
                    "info:")
    return float(deviation or 0) > 0.02


def is_shown(window):
    return window in client_list() and wm_state(window) == "Normal"


def is_hidden(window):
    """Withdrawn: no taskbar entry at all."""
    return window not in client_list() and wm_state(window) == "Withdrawn"


def is_minimized_entry(window):
    return window in client_list() and wm_state(window) == "Iconic"


def close(window):
    run("wmctrl", "-i", "-c", hex(window))


def minimize(window):
    run("xdotool", "windowminimize", str(window))


def restore(window):
    """Restores and activates through the window manager, as a taskbar click does."""
    run("wmctrl", "-i", "-a", hex(window))


class TrayHost:
    """Looks at the registered tray items and drives their menus, as a tray host would."""

    WATCHER = "org.kde.StatusNotifierWatcher"

    def __init__(self):
        self.bus = dbus.SessionBus()

    def items(self):
        try:
            watcher = self.bus.get_object(self.WATCHER, "/StatusNotifierWatcher")
            return [str(i) for i in watcher.Get(self.WATCHER, "RegisteredStatusNotifierItems",
                                                dbus_interface="org.freedesktop.DBus.Properties")]
        except dbus.DBusException:
            return []

    def item_property(self, item, name):
        bus_name, path = item.split("/", 1)
        obj = self.bus.get_object(bus_name, "/" + path)
        return obj.Get("org.kde.StatusNotifierItem", name,
                       dbus_interface="org.freedesktop.DBus.Properties")

    def menu(self, item):
        bus_name, _ = item.split("/", 1)
        return self.bus.get_object(bus_name, str(self.item_property(item, "Menu")))

    def menu_entries(self, item):
        """The visible top-level entries: (id, properties) in menu order."""
        menu = self.menu(item)
        menu.AboutToShow(0, dbus_interface="com.canonical.dbusmenu")
        _, layout = menu.GetLayout(0, -1, dbus.Array([], signature="s"),
                                   dbus_interface="com.canonical.dbusmenu")
        entries = []
        for child in layout[2]:
            props = dict(child[1])
            if props.get("visible", True):
                entries.append((int(child[0]), props))
        return entries

    def click(self, item, label):
        for entry_id, props in self.menu_entries(item):
            if str(props.get("label", "")) == label:
                try:
                    self.menu(item).Event(entry_id, "clicked", dbus.Int32(0), dbus.UInt32(0),
                                          signature="isvu",
                                          dbus_interface="com.canonical.dbusmenu")
                except dbus.DBusException as error:
                    # Quit may end the program before it answers.
                    if error.get_dbus_name() != "org.freedesktop.DBus.Error.NoReply":
                        raise
                return
        raise AssertionError(f"no menu entry {label!r}")


def item_of(host, pid, timeout=STEP_DEADLINE):
    """The tray item registered by process `pid`."""
    def lookup():
        for item in host.items():
            bus_name = item.split("/", 1)[0]
            try:
                owner_pid = host.bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus") \
                    .GetConnectionUnixProcessID(bus_name, dbus_interface="org.freedesktop.DBus")
            except dbus.DBusException:
                continue
            if int(owner_pid) == pid:
                return item
        return None
    return wait_until(lookup, what="tray item", timeout=timeout)


def artifacts_dir():
    path = os.environ.get("TRAY_TEST_ARTIFACTS", "")
    if path:
        os.makedirs(path, exist_ok=True)
    return path
