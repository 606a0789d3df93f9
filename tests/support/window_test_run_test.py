"""The window test runner passes only a run in which every picked case ran and passed.

Runs inside xvfb-run; each fixture run gets a display of its own.
Usage: window_test_run_test.py [test names]
"""
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import window_test_run  # noqa: E402

FIXTURE = os.path.join(HERE, "window_test_run_fixture.py")


def run_fixture(*names):
    return subprocess.run(["xvfb-run", "-a", sys.executable, FIXTURE, *names],
                          capture_output=True, text=True, timeout=120, check=False)


class WindowTestRun(unittest.TestCase):
    def test_a_run_passes_only_when_every_picked_case_ran_and_passed(self):
        cases = [
            (["Passes"], 0, ""),
            ([], 0, ""),  # the script's default cases
            (["Fails"], 1, "FAILED: a case failed"),
            (["SkipsOne"], 1, "FAILED: 1 case(s) skipped"),
            (["FailsAsExpected"], 1, "FAILED: 1 case(s) failed as expected"),
            (["HasNoCase"], 1, "FAILED: no case ran"),
            (["Passes", "SkipsOne"], 1, "FAILED: 1 case(s) skipped"),
        ]
        for names, code, message in cases:
            with self.subTest(names=names):
                finished = run_fixture(*names)
                self.assertEqual(finished.returncode, code, finished.stdout + finished.stderr)
                if message:
                    self.assertIn(message, finished.stdout)
                self.assertIn("Ran ", finished.stderr)


if __name__ == "__main__":
    sys.exit(window_test_run.run_window_tests(sys.argv))
