"""Cases for the window test runner's own test, one class per outcome: run one class through the
runner (window_test_run_fixture.py <class>) and see its exit code."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_test_run  # noqa: E402


class Passes(unittest.TestCase):
    def test_passes(self):
        pass


class Fails(unittest.TestCase):
    def test_fails(self):
        self.fail("as it should")


class SkipsOne(unittest.TestCase):
    def test_passes(self):
        pass

    def test_skips(self):
        self.skipTest("cannot run here")


class FailsAsExpected(unittest.TestCase):
    @unittest.expectedFailure
    def test_fails(self):
        self.fail("as it should")


class HasNoCase(unittest.TestCase):
    pass


if __name__ == "__main__":
    sys.exit(window_test_run.run_window_tests(sys.argv, default_tests=["Passes"]))
