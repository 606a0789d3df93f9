#include "shell/failure_report.hpp"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <string>
#include <utility>

namespace tavrin::shell {
namespace {

bool on_main_thread() {
    return static_cast<pid_t>(syscall(SYS_gettid)) == getpid();
}

std::string current_thread_name() {
    if (on_main_thread()) {
        return "main";
    }
    char name[32] = {};
    if (pthread_getname_np(pthread_self(), name, sizeof name) != 0 || name[0] == '\0') {
        return "<unnamed>";
    }
    return name;
}

// The process ends only once, so what it does last is the process's, as a signal's handler is.
std::deque<std::function<void()>>& exit_cleanups() {
    static std::deque<std::function<void()>> cleanups;
    return cleanups;
}

}  // namespace

void add_exit_cleanup(std::function<void()> cleanup) {
    exit_cleanups().push_back(std::move(cleanup));
}

void run_exit_cleanups() {
    auto& cleanups = exit_cleanups();
    while (!cleanups.empty()) {
        // Taken out before it runs: a failure inside it ends the process through the ones left.
        auto cleanup = std::move(cleanups.front());
        cleanups.pop_front();
        try {
            cleanup();
        } catch (...) {  // ending is all that is left to do
        }
    }
}

void write_failure_report(std::string_view message, std::source_location where) {
    std::string file = where.file_name();
    if (const auto agent = file.rfind("agent/src/"); agent != std::string::npos) {
        file = file.substr(agent);
    }
    const std::string report = "thread '" + current_thread_name() + "' failed at " + file + ":" +
                               std::to_string(where.line()) + ":\n" + std::string(message) + "\n";
    std::fwrite(report.data(), 1, report.size(), stderr);
    std::fflush(stderr);
}

void fail_fatally(std::string_view message, std::source_location where) {
    write_failure_report(message, where);
    if (on_main_thread()) {
        run_exit_cleanups();
    }
    std::fflush(stdout);
    _exit(startup_failure_exit_code);
}

void fail_setup(const SetupError& error) {
    if (error.fatal) {
        fail_fatally(error.text, error.where);
    }
    fail_fatally("Failed to setup app: error encountered during setup hook: " + error.text);
}

}  // namespace tavrin::shell
