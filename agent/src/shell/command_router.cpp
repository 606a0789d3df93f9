/*
 * Turns one bridge message into one reply. handle_message parses the text and passes the name and
 * args to route. route sends names that parse as shell commands through the permission grant to
 * the shell's commands, and sends every other name to the program's handler. Every outcome,
 * including a message that cannot be read, becomes an envelope holding ok together with either
 * value or error.
 */
#include "shell/command_router.hpp"

#include "shell/bridge_message.hpp"

namespace tavrin::shell {

Result<nlohmann::ordered_json> CommandRouter::route(std::string_view name,
                                                    const nlohmann::json& args,
                                                    const CallSite& site) {
    if (const auto shell_name = parse_shell_command(name)) {
        // The grant is checked before any shell command runs, with the window label and whether
        // the page is of local origin. A refusal gives a not-allowed text, even for a command the
        // shell lacks.
        if (!grant_allows(grant_, name, site.window_label, site.local_origin)) {
            return fail(not_allowed_text(name));
        }
        // No answer from the run means the shell has no such command, which is reported like any
        // unknown name.
        if (auto answer = shell_commands_.run(*shell_name, args, site.window_info)) {
            return std::move(*answer);
        }
        return fail(not_found_text(name));
    }
    if (auto answer = handler_.invoke(name, args, site.window)) {
        return std::move(*answer);
    }
    return fail(not_found_text(name));
}

std::string CommandRouter::handle_message(std::string_view message, const CallSite& site) {
    nlohmann::ordered_json reply;
    auto request = read_bridge_message(message);
    if (!request) {
        reply["ok"] = false;
        reply["error"] = request.error();
        // This reply has only library-checked strings in it, so a plain dump is used here.
        return reply.dump();
    }
    auto answer = route(request->name, request->args, site);
    reply["ok"] = answer.ok();
    if (answer.ok()) {
        reply["value"] = std::move(answer.value());
    } else {
        reply["error"] = answer.error();
    }
    // Invalid UTF-8 in an answer is replaced rather than thrown on.
    return reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace tavrin::shell
