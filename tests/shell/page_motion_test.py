"""The page's decorative motion in the real window: it runs while the window is the active one and
rests while another window has the focus (nobody watches it then, and each frame is repainted).

Runs inside xvfb-run and dbus-run-session; starts openbox itself.
Usage: page_motion_test.py <tavrin-agent> <artifacts folder> [test names]
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
import window_test_run  # noqa: E402
import xdesk  # noqa: E402

AGENT = ARTIFACTS = None
TITLE = 'Tavrin Agent'


def screenshot(window, name):
    return xdesk.screenshot(window, os.path.join(ARTIFACTS, name))


def differing_pixels(first, second):
    # compare prints the count of differing pixels on standard error; exit status 1 = different.
    result = subprocess.run(['compare', '-metric', 'AE', first, second, 'null:'],
                            capture_output=True, text=True, timeout=20)
    return int(float(result.stderr.split()[0]))


class PageMotion(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.mkdtemp(prefix='tavrin-motion-test-')
        environment = dict(os.environ, HOME=self.home,
                           XDG_DATA_HOME=os.path.join(self.home, 'data'),
                           XDG_CACHE_HOME=os.path.join(self.home, 'cache'),
                           XDG_CONFIG_HOME=os.path.join(self.home, 'config'))
        self.agent = subprocess.Popen([AGENT], cwd=self.home, env=environment,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.other = None

    def tearDown(self):
        for process in (self.other, self.agent):
            if process and process.poll() is None:
                process.terminate()
                process.wait(10)
        shutil.rmtree(self.home, ignore_errors=True)

    def motion(self, window, name):
        """Pixels that changed between two screenshots 1.5 s apart."""
        first = screenshot(window, name + '-1.png')
        time.sleep(1.5)
        return differing_pixels(first, screenshot(window, name + '-2.png'))

    def test_decoration_moves_only_while_the_window_is_active(self):
        window = xdesk.find_window(self.agent.pid, TITLE, timeout=60)
        deadline = time.monotonic() + 90
        while not xdesk.looks_rendered(screenshot(window, 'rendered.png')):
            self.assertLess(time.monotonic(), deadline, 'the page never rendered')
            time.sleep(0.5)
        xdesk.run('xdotool', 'mousemove', '1270', '1010')  # no hover effects
        xdesk.activate(window)
        time.sleep(2)
        self.assertGreater(self.motion(window, 'active'), 0)

        self.other = subprocess.Popen(['xterm', '-geometry', '60x10+700+700', '-title',
                                       'motion-test-other'], stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL)
        xdesk.activate(xdesk.find_window(self.other.pid, 'motion-test-other'))
        time.sleep(1.5)
        self.assertEqual(self.motion(window, 'inactive'), 0)

        xdesk.activate(window)
        time.sleep(1)
        self.assertGreater(self.motion(window, 'active-again'), 0)


def main():
    global AGENT, ARTIFACTS
    AGENT, ARTIFACTS = sys.argv[1], sys.argv[2]
    os.makedirs(ARTIFACTS, exist_ok=True)
    return window_test_run.run_window_tests([sys.argv[0], *sys.argv[3:]])


if __name__ == '__main__':
    sys.exit(main())
