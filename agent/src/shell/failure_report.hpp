#pragma once

#include <functional>
#include <source_location>
#include <string_view>

#include "shell/setup_error.hpp"

namespace tavrin::shell {

inline constexpr int startup_failure_exit_code = 101;

// Writes a failure report to standard error: the thread, the source location, the message.
void write_failure_report(std::string_view message,
                          std::source_location where = std::source_location::current());

// What a run keeps only for its own length (the tray item and its icon folder, the downloads'
// staging folders) goes at every end of the program that runs anything at all: `cleanup` runs on
// the main thread, whose data it may touch, when an exit request is carried out and before a
// fatal exit with code 101 met on the main thread. Added on the main thread; the clean-ups run in
// the order added, each at most once.
void add_exit_cleanup(std::function<void()> cleanup);

// Runs the exit clean-ups not yet run; on the main thread, right before the process ends.
void run_exit_cleanups();

// Writes the report and ends the process with exit code 101, running nothing more of the program
// but the exit clean-ups (a tracking task may still be running).
[[noreturn]] void fail_fatally(std::string_view message,
                               std::source_location where = std::source_location::current());

// Reports a failed setup hook and ends the process with exit code 101: an error after "Failed to
// setup app: error encountered during setup hook: ", a fatal failure as it is.
[[noreturn]] void fail_setup(const SetupError& error);

}  // namespace tavrin::shell
