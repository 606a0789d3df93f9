#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace tavrin::commands {

// Starts a tracking task in the background and returns at once (start_monitor in the program,
// a recording fake in tests). The task ends at a loop head that finds `monitoring` false or
// `stop_requested` true.
using TaskStarter =
    std::function<void(std::string employee_id, std::shared_ptr<const std::atomic<bool>> monitoring,
                       std::shared_ptr<const std::atomic<bool>> stop_requested)>;

}  // namespace tavrin::commands
