#pragma once

#include <string>

#include "commands/app_state.hpp"
#include "commands/config_file.hpp"
#include "commands/task_starter.hpp"

namespace tavrin::commands {

// Start, resume, pause and stop of the tracking task, keeping AppState and the config file.
// Called on the main thread only; none of them waits for a task.
class TrackingCommands {
  public:
    TrackingCommands(AppState& state, TaskStarter start_task, const ConfigFile& config);

    // Unless a task is marked running: saves the ID in the config file, sets both flags and
    // starts a task with that ID.
    void start(std::string employee_id);
    // As start, leaving the config file alone.
    void resume(std::string employee_id);
    void pause();
    // As pause, and deletes the config file.
    void stop_and_forget();

  private:
    void begin_task(std::string employee_id, bool save_config);

    AppState& state_;
    TaskStarter start_task_;
    const ConfigFile& config_;
};

}  // namespace tavrin::commands
