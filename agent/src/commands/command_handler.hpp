#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app_control/window_control.hpp"
#include "commands/app_state.hpp"
#include "common/result.hpp"

namespace tavrin {

// The page's ten commands. The shell calls invoke() on the main thread for every call that is
// not one of its own commands.
class CommandHandler {
  public:
    virtual ~CommandHandler() = default;
    // nullopt: `name` is none of the ten (the shell answers "Command <name> not found").
    // Otherwise the command's JSON answer, or its error text. The answer keeps its members in
    // the order the page expects ({"url", "key"}), hence ordered_json.
    virtual std::optional<Result<nlohmann::ordered_json>> invoke(std::string_view name,
                                                                 const nlohmann::json& args,
                                                                 WindowControl& calling_window) = 0;
};

std::unique_ptr<CommandHandler> make_command_handler(AppState& state, AppControl& app);

}  // namespace tavrin
