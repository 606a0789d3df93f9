#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app_control/window_control.hpp"
#include "commands/command_handler.hpp"
#include "common/result.hpp"
#include "shell/permissions.hpp"
#include "shell/shell_commands.hpp"

namespace tavrin::shell {

// Where a page call comes from.
struct CallSite {
    std::string_view window_label;
    bool local_origin = false;
    WindowControl& window;
    WindowInfo& window_info;
};

// Routes one page call: shell commands are checked against the grant and run by the shell;
// every other name goes to the program's command handler, which needs no grant.
class CommandRouter {
  public:
    CommandRouter(const PermissionGrant& grant, ShellCommands& shell_commands,
                  CommandHandler& handler)
        : grant_(grant), shell_commands_(shell_commands), handler_(handler) {}

    Result<nlohmann::ordered_json> route(std::string_view name, const nlohmann::json& args,
                                         const CallSite& site);

    // Takes one bridge message ({"cmd": name, "args": {...}} as JSON text) and returns the
    // reply envelope as JSON text: {"ok":true,"value":...} or {"ok":false,"error":"..."}.
    std::string handle_message(std::string_view message, const CallSite& site);

  private:
    const PermissionGrant& grant_;
    ShellCommands& shell_commands_;
    CommandHandler& handler_;
};

}  // namespace tavrin::shell
