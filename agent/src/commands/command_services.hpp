#pragma once

#include <filesystem>
#include <memory>

#include "app_control/window_control.hpp"
#include "commands/app_state.hpp"
#include "commands/command_handler.hpp"
#include "commands/document_saver.hpp"
#include "commands/task_starter.hpp"
#include "config/backend_settings.hpp"
#include "platform/notifier.hpp"

namespace tavrin::commands {

// What the commands act on besides AppState and the shell; the program binds the real ones
// (make_command_handler(state, app)), tests bind fakes.
struct CommandServices {
    BackendSettings backend;
    TaskStarter start_task;
    std::unique_ptr<Notifier> notifier;
    std::unique_ptr<platform::DocumentSystem> documents;
    std::filesystem::path config_path = "config.json";
};

std::unique_ptr<CommandHandler> make_command_handler(AppState& state, AppControl& app,
                                                     CommandServices services);

}  // namespace tavrin::commands
