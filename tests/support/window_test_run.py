"""The one runner of the Python window tests: runs the test cases of the calling script (or the
named ones) under an openbox window manager, and passes only when every case that was picked ran
and passed. A skipped case, an expected failure or a run of no case at all fails the run: a case
that did not run must not pass."""
import unittest

import xdesk


def verdict(result):
    """The exit code for a finished unittest result, with why it fails (empty when it passes)."""
    reasons = []
    if not result.wasSuccessful():
        reasons.append("a case failed")
    if result.testsRun == 0:
        reasons.append("no case ran")
    if result.skipped:
        reasons.append(f"{len(result.skipped)} case(s) skipped")
    if result.expectedFailures:
        reasons.append(f"{len(result.expectedFailures)} case(s) failed as expected")
    return (1 if reasons else 0), "; ".join(reasons)


def run_window_tests(argv, default_tests=None):
    """Runs the cases of __main__ named in argv[1:] (all of them, or `default_tests`, when none
    is named) with openbox running; returns the exit code."""
    window_manager = xdesk.start_window_manager()
    try:
        result = unittest.main(module="__main__", argv=[argv[0], "-v", *argv[1:]],
                               defaultTest=default_tests, exit=False).result
    finally:
        window_manager.terminate()
        window_manager.wait()
    code, why = verdict(result)
    if code:
        print(f"FAILED: {why}", flush=True)
    return code
