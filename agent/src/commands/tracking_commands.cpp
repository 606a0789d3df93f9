#include "commands/tracking_commands.hpp"

#include <mutex>
#include <utility>

namespace tavrin::commands {

TrackingCommands::TrackingCommands(AppState& state, TaskStarter start_task,
                                   const ConfigFile& config)
    : state_(state), start_task_(std::move(start_task)), config_(config) {}

void TrackingCommands::start(std::string employee_id) {
    begin_task(std::move(employee_id), true);
}

void TrackingCommands::resume(std::string employee_id) {
    begin_task(std::move(employee_id), false);
}

void TrackingCommands::begin_task(std::string employee_id, bool save_config) {
    std::lock_guard lock(state_.running_lock);
    if (state_.running) {
        return;
    }
    if (save_config) {
        config_.save(employee_id);
    }
    state_.running = true;
    state_.monitoring->store(true);
    // A task paused moments ago may not have reached its loop head yet; setting `monitoring`
    // again would let it go on beside the new one, so its own stop signal ends it.
    if (state_.current_task_stop) {
        state_.current_task_stop->store(true);
    }
    state_.current_task_stop = std::make_shared<std::atomic<bool>>(false);
    start_task_(std::move(employee_id), state_.monitoring, state_.current_task_stop);
}

void TrackingCommands::pause() {
    state_.monitoring->store(false);
    std::lock_guard lock(state_.running_lock);
    state_.running = false;
}

void TrackingCommands::stop_and_forget() {
    state_.monitoring->store(false);
    std::lock_guard lock(state_.running_lock);
    state_.running = false;
    config_.remove();
}

}  // namespace tavrin::commands
