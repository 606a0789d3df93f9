#pragma once

#include <atomic>
#include <memory>
#include <mutex>

namespace tavrin {

// The one piece of state shared between the page commands and the tracking task.
struct AppState {
    // True while tracking should run. Written by the commands, read by each tracking task.
    std::shared_ptr<std::atomic<bool>> monitoring = std::make_shared<std::atomic<bool>>(false);

    // Set by the start or resume that started a task; cleared by pause and stop.
    std::mutex running_lock;
    bool running = false;  // guarded by running_lock
    // The stop signal of the task that the last start or resume began (null before the first);
    // tripped by the next start or resume so that no earlier task goes on beside the new one.
    std::shared_ptr<std::atomic<bool>> current_task_stop;  // guarded by running_lock
};

}  // namespace tavrin
