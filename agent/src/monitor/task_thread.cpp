#include "monitor/task_thread.hpp"

#include <csignal>
#include <system_error>
#include <thread>

#ifndef _WIN32
#include <pthread.h>
#endif

namespace tavrin::monitor {
namespace {

// A status line written to a closed pipe must fail quietly instead of killing the process.
void block_broken_pipe_signal() {
#ifndef _WIN32
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
#endif
}

}  // namespace

void run_detached(std::function<void()> body) {
    try {
        std::thread([body = std::move(body)] {
            block_broken_pipe_signal();
            try {
                body();
            } catch (...) {
                // A failure inside the task ends the task, never the process.
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread could be started: there is no task to run.
    }
}

}  // namespace tavrin::monitor
