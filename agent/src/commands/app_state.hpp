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
};

}  // namespace tavrin
