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

// What a run keeps on disk only for its own length (the downloads' staging folders) goes also when
// the run ends fatally: `cleanup` runs before the exit with code 101, when the failure is met on
// the main thread, whose data it may touch. The shell sets it once at start.
void set_fatal_exit_cleanup(std::function<void()> cleanup);

// Writes the report and ends the process with exit code 101, running nothing more of the program
// but the fatal-exit cleanup (a tracking task may still be running).
[[noreturn]] void fail_fatally(std::string_view message,
                               std::source_location where = std::source_location::current());

// Reports a failed setup hook and ends the process with exit code 101: an error after "Failed to
// setup app: error encountered during setup hook: ", a fatal failure as it is.
[[noreturn]] void fail_setup(const SetupError& error);

}  // namespace tavrin::shell
