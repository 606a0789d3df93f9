#pragma once

#include <atomic>
#include <memory>
#include <string>

namespace tavrin {

// Starts a tracking task for `employee_id` in the background and returns at once.
// The task ends at a loop head that finds `monitoring` false or `stop_requested` true
// (the task's own stop signal, so that a later start never leaves it running).
void start_monitor(std::string employee_id, std::shared_ptr<const std::atomic<bool>> monitoring,
                   std::shared_ptr<const std::atomic<bool>> stop_requested);

}  // namespace tavrin
