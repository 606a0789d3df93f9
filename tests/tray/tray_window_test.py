#!/usr/bin/python3
"""The tray icon and the window's close/minimise behaviour, with a real window manager.

Run inside `xvfb-run dbus-run-session`:
    tray_window_test.py APP [--title TITLE] [--app-arg ARG]... [--ends-on-signals]
APP is the program under test; TITLE the title of its window."""
import argparse
import os
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import window_test_run  # noqa: E402
import xdesk  # noqa: E402
from xdesk import wait_until, holds_for  # noqa: E402
OPTIONS = None


class Program:
    """The program under test, in a working directory and runtime directory of its own."""

    def __init__(self, *extra_args, runtime_dir=None):
        self.workdir = tempfile.mkdtemp(prefix="tray-test-")
        self.runtime_dir = runtime_dir or os.path.join(self.workdir, "runtime")
        if not runtime_dir:
            os.mkdir(self.runtime_dir, 0o700)
        env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime_dir,
                   XDG_DATA_HOME=os.path.join(self.workdir, "data"),
                   XDG_CACHE_HOME=os.path.join(self.workdir, "cache"),
                   XDG_CONFIG_HOME=os.path.join(self.workdir, "config"))
        self.process = subprocess.Popen([OPTIONS.app, *OPTIONS.app_arg, *extra_args],
                                        cwd=self.workdir, env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE, text=True)

    def window(self):
        return xdesk.find_window(self.process.pid, OPTIONS.title)

    def alive(self):
        return self.process.poll() is None

    def stop(self):
        if self.alive():
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process.stderr.close()
        shutil.rmtree(self.workdir, ignore_errors=True)


class Desktop(unittest.TestCase):
    """Each test gets a fresh program; the window manager runs for the whole file."""

    with_watcher = True

    @classmethod
    def setUpClass(cls):
        cls.watcher = None
        if cls.with_watcher:
            cls.watcher = subprocess.Popen([sys.executable, os.path.join(HERE, "fake_watcher.py")],
                                           stdout=subprocess.PIPE, text=True)
            assert cls.watcher.stdout.readline().strip() == "ready"
        cls.host = xdesk.TrayHost()

    @classmethod
    def tearDownClass(cls):
        if cls.watcher:
            cls.watcher.terminate()
            cls.watcher.wait()
            cls.watcher.stdout.close()

    def start(self, *extra_args, runtime_dir=None):
        program = Program(*extra_args, runtime_dir=runtime_dir)
        self.addCleanup(program.stop)
        return program

    def start_shown(self, runtime_dir=None):
        program = self.start(runtime_dir=runtime_dir)
        window = program.window()
        wait_until(lambda: xdesk.is_shown(window), what="window shown")
        wait_until(lambda: xdesk.active_window() == window, what="window active")
        return program, window


class TrayHostDesktop(Desktop):
    def start_with_item(self, runtime_dir=None):
        program, window = self.start_shown(runtime_dir)
        item = xdesk.item_of(self.host, program.process.pid)
        return program, window, item

    def icon_folder(self, item):
        return os.path.dirname(str(self.host.item_property(item, "IconName")))


class WithTrayHost(TrayHostDesktop):
    def test_menu_holds_show_then_quit(self):
        _, _, item = self.start_with_item()
        entries = self.host.menu_entries(item)
        self.assertEqual([str(props.get("label")) for _, props in entries], ["Show", "Quit"])
        for _, props in entries:
            self.assertTrue(bool(props.get("enabled", True)))
            self.assertNotIn("toggle-type", props)
            self.assertNotIn("children-display", props)
            self.assertNotIn("shortcut", props)

    def test_icon_is_a_private_png_file(self):
        program, _, item = self.start_with_item()
        icon = str(self.host.item_property(item, "IconName"))
        self.assertTrue(icon.startswith(program.runtime_dir + os.sep), icon)
        self.assertEqual(stat.S_IMODE(os.stat(os.path.dirname(icon)).st_mode), 0o700)
        with open(icon, "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")
        self.assertEqual(str(self.host.item_property(item, "Status")), "Active")

    def test_close_hides_and_show_brings_it_back_in_place_and_in_front(self):
        program, window, item = self.start_with_item()
        before = xdesk.geometry(window)

        xdesk.close(window)
        wait_until(lambda: xdesk.is_hidden(window), what="window hidden after close")
        self.assertTrue(holds_for(program.alive, 1.0), "closing must not end the program")
        self.assertIn(item, self.host.items())

        self.host.click(item, "Show")
        wait_until(lambda: xdesk.is_shown(window), what="window shown again")
        wait_until(lambda: xdesk.active_window() == window, what="window active again")
        self.assertEqual(xdesk.geometry(window), before)

        # Closing again works the same way: the close is refused every time.
        xdesk.close(window)
        wait_until(lambda: xdesk.is_hidden(window), what="window hidden after second close")
        self.assertTrue(program.alive())

    def test_minimise_hides_and_show_brings_back_only_a_minimised_entry(self):
        program, window, item = self.start_with_item()
        before = xdesk.geometry(window)

        xdesk.minimize(window)
        wait_until(lambda: xdesk.is_hidden(window), what="window hidden after minimise")

        self.host.click(item, "Show")
        wait_until(lambda: xdesk.is_minimized_entry(window), what="minimised taskbar entry")
        self.assertTrue(holds_for(lambda: xdesk.is_minimized_entry(window), 1.0),
                        "the entry must stay minimised: the iconic mapping is no new minimise")
        self.assertNotEqual(xdesk.active_window(), window)

        # Show again while it is a minimised entry: still neither restored nor focused.
        self.host.click(item, "Show")
        self.assertTrue(holds_for(lambda: xdesk.is_minimized_entry(window), 0.5))

        # The user restores it from the taskbar: it stays visible.
        xdesk.restore(window)
        wait_until(lambda: xdesk.is_shown(window), what="window restored")
        self.assertTrue(holds_for(lambda: xdesk.is_shown(window), 1.0))
        self.assertEqual(xdesk.geometry(window), before)

        # A minimise after that hides it again, and a close hides as well.
        xdesk.minimize(window)
        wait_until(lambda: xdesk.is_hidden(window), what="hidden after the second minimise")
        self.assertTrue(program.alive())

    def test_a_window_moved_after_a_close_comes_back_where_it_was_last(self):
        _, window, item = self.start_with_item()
        xdesk.close(window)
        wait_until(lambda: xdesk.is_hidden(window), what="hidden after close")
        self.host.click(item, "Show")
        wait_until(lambda: xdesk.is_shown(window), what="shown again")

        shown_at = xdesk.geometry(window)
        xdesk.run("xdotool", "windowmove", str(window), "200", "150")
        moved = wait_until(lambda: (lambda g: g if g != shown_at else None)(xdesk.geometry(window)),
                           what="window moved")
        self.assertTrue(holds_for(lambda: xdesk.geometry(window) == moved, 0.5))
        xdesk.minimize(window)
        wait_until(lambda: xdesk.is_hidden(window), what="hidden after minimise")
        self.host.click(item, "Show")
        wait_until(lambda: xdesk.is_minimized_entry(window), what="minimised entry")
        xdesk.restore(window)
        wait_until(lambda: xdesk.is_shown(window), what="restored")
        # openbox animates a restore: the frame glides up from the bottom of the screen after
        # the window is already shown, so only the place it comes to rest at tells.
        wait_until(lambda: xdesk.geometry(window) == moved, what="back where it was moved to")
        self.assertTrue(holds_for(lambda: xdesk.geometry(window) == moved, 0.5))

    def test_closing_the_minimised_entry_leaves_it_hidden_and_minimised(self):
        _, window, item = self.start_with_item()
        xdesk.minimize(window)
        wait_until(lambda: xdesk.is_hidden(window), what="hidden after minimise")
        self.host.click(item, "Show")
        wait_until(lambda: xdesk.is_minimized_entry(window), what="minimised entry")
        xdesk.close(window)
        wait_until(lambda: xdesk.is_hidden(window), what="hidden after closing the entry")
        self.host.click(item, "Show")
        wait_until(lambda: xdesk.is_minimized_entry(window), what="minimised entry again")

    def test_show_while_in_front_changes_nothing(self):
        _, window, item = self.start_with_item()
        before = xdesk.geometry(window)
        self.host.click(item, "Show")
        self.assertTrue(holds_for(lambda: xdesk.is_shown(window)
                                  and xdesk.active_window() == window, 1.0))
        self.assertEqual(xdesk.geometry(window), before)

    def test_show_of_a_visible_window_behind_another_brings_it_to_the_front(self):
        _, window, item = self.start_with_item()
        other = subprocess.Popen(["xterm", "-T", "tray-test-other"])
        self.addCleanup(lambda: (other.kill(), other.wait()))
        wait_until(lambda: xdesk.active_window() not in (0, window), what="other window active")
        self.host.click(item, "Show")
        wait_until(lambda: xdesk.active_window() == window, what="window in front")

    def test_quit_ends_with_code_zero_and_removes_the_tray_item(self):
        program, window, item = self.start_with_item()
        xdesk.close(window)
        wait_until(lambda: xdesk.is_hidden(window), what="hidden")
        icon = str(self.host.item_property(item, "IconName"))

        self.host.click(item, "Quit")
        self.assertEqual(program.process.wait(30), 0)
        wait_until(lambda: item not in self.host.items(), what="tray item removed")
        self.assertFalse(os.path.exists(icon), "the icon file is removed at exit")


class StaleIconFolders(TrayHostDesktop):
    def test_icon_folders_that_ended_runs_left_are_swept_at_start(self):
        killed, _, killed_item = self.start_with_item()
        runtime = killed.runtime_dir
        killed_folder = self.icon_folder(killed_item)
        running, _, running_item = self.start_with_item(runtime)
        running_folder = self.icon_folder(running_item)
        # Not the program's: a folder of another name, and a link named like its folders.
        other = os.path.join(runtime, "other-program")
        os.mkdir(other)
        link = os.path.join(runtime, "tavrin-agent-link")
        os.symlink(other, link)

        killed.process.kill()  # ends without any clean-up
        killed.process.wait()
        self.assertTrue(os.path.isdir(killed_folder))

        _, _, item = self.start_with_item(runtime)
        self.assertFalse(os.path.exists(killed_folder), "the killed run's folder is swept")
        self.assertTrue(os.path.isfile(os.path.join(running_folder, "tray-icon.png")),
                        "a running instance's folder is kept")
        self.assertTrue(os.path.isdir(self.icon_folder(item)))
        self.assertTrue(os.path.isdir(other))
        self.assertTrue(os.path.islink(link))


class TerminationSignals(TrayHostDesktop):
    """Run for a program that ends on signals as on Quit (--ends-on-signals)."""

    def test_termination_signals_end_like_quit(self):
        # SIGTERM is what a session logout sends; SIGINT what Ctrl+C in a terminal sends, SIGHUP
        # what closing that terminal sends.
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=number.name):
                program, _, item = self.start_with_item()
                icon_folder = os.path.dirname(str(self.host.item_property(item, "IconName")))
                self.assertTrue(os.path.isdir(icon_folder))

                program.process.send_signal(number)
                self.assertEqual(program.process.wait(30), 0)
                wait_until(lambda: item not in self.host.items(), what="tray item removed")
                self.assertFalse(os.path.exists(icon_folder), "the icon folder is removed")


class WithoutTrayHost(Desktop):
    """No watcher and no XEmbed tray: a withdrawn window could never come back, so closing and
    minimising leave it as a minimised taskbar entry."""

    with_watcher = False

    def test_close_and_minimise_leave_the_window_minimised(self):
        program, window = self.start_shown()
        xdesk.close(window)
        wait_until(lambda: xdesk.is_minimized_entry(window), what="minimised after close")
        self.assertTrue(holds_for(lambda: xdesk.is_minimized_entry(window) and program.alive(), 1.0))

        xdesk.restore(window)
        wait_until(lambda: xdesk.is_shown(window), what="restored")
        xdesk.minimize(window)
        wait_until(lambda: xdesk.is_minimized_entry(window), what="minimised")
        self.assertTrue(holds_for(lambda: xdesk.is_minimized_entry(window), 1.0))


class WithXEmbedTray(Desktop):
    """An XEmbed system tray (trayer) and no watcher: the icon sits in the tray, and the window
    hides as usual."""

    with_watcher = False

    def test_icon_shows_in_the_tray_and_close_hides(self):
        tray = subprocess.Popen(["trayer", "--edge", "bottom", "--align", "right", "--widthtype",
                                 "pixel", "--width", "120", "--height", "40", "--expand", "false",
                                 "--transparent", "false", "--tint", "0xffffff"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (tray.terminate(), tray.wait()))
        # Found once, before the program starts, and kept: a search walks every window and gives
        # up (BadWindow, no output) when one goes away meanwhile, as the starting program's do.
        trayer_window = int(wait_until(
            lambda: xdesk.run("xdotool", "search", "--class", "trayer").split()[:1],
            what="trayer window")[0])

        program, window = self.start_shown()
        wait_until(lambda: len(xdesk.run("xwininfo", "-children", "-id",
                                         str(trayer_window)).split("child")) > 1,
                   what="icon embedded in the tray")
        artifacts = xdesk.artifacts_dir()
        if artifacts:
            xdesk.run("import", "-window", "root", os.path.join(artifacts, "xembed-tray.png"))

        xdesk.close(window)
        wait_until(lambda: xdesk.is_hidden(window), what="hidden after close")
        self.assertTrue(program.alive())


class Startup(Desktop):
    """Run for a program that can be started without its window icon (--no-icon-arg)."""

    with_watcher = False

    def test_missing_window_icon_ends_with_code_101(self):
        program = self.start(OPTIONS.no_icon_arg)
        self.assertEqual(program.process.wait(30), 101)
        # A fatal failure, reported as it is: not as an error of the setup hook.
        report = program.process.stderr.read()
        self.assertIn("\nthe application has no default window icon\n", report)
        self.assertNotIn("Failed to setup app", report)


def main():
    global OPTIONS
    parser = argparse.ArgumentParser()
    parser.add_argument("app")
    parser.add_argument("--title", default="Tray Test Window")
    parser.add_argument("--app-arg", action="append", default=[])
    parser.add_argument("--no-icon-arg", default="")
    parser.add_argument("--ends-on-signals", action="store_true")
    OPTIONS, rest = parser.parse_known_args()
    # Only the tests the program takes part in are run.
    suites = ["WithTrayHost", "StaleIconFolders", "WithoutTrayHost", "WithXEmbedTray"]
    if OPTIONS.ends_on_signals:
        suites.append("TerminationSignals")
    if OPTIONS.no_icon_arg:
        suites.append("Startup")
    return window_test_run.run_window_tests([sys.argv[0], *rest], default_tests=suites)


if __name__ == "__main__":
    sys.exit(main())
