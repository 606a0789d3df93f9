/*
 * Answers the shell commands this program handles itself, dispatching on facility to app facts,
 * facts about the calling window and the opener. Each handler returns nullopt for a command it
 * does not know, which keeps an unhandled command apart from one that ran and failed. Opener
 * commands read their arguments through ArgumentReader. Addresses are checked against the grant's
 * URL patterns before anything is opened.
 */
#include "shell/shell_commands.hpp"

#include "commands/argument_reader.hpp"

namespace tavrin::shell {
namespace {

using Answer = Result<nlohmann::ordered_json>;

// Turns a void outcome into an answer: JSON null on success, the same error otherwise.
Answer done(Result<void> outcome) {
    if (!outcome) {
        return fail(outcome.error());
    }
    return nlohmann::ordered_json(nullptr);
}

}  // namespace

// Facilities other than app, window and opener are not handled here and give nullopt even when
// granted.
std::optional<Answer> ShellCommands::run(ShellCommandName name, const nlohmann::json& args,
                                         WindowInfo& window) {
    if (name.facility == "app") {
        return run_app(name.command);
    }
    if (name.facility == "window") {
        return run_window(name.command, window);
    }
    if (name.facility == "opener") {
        return run_opener(name.command, args);
    }
    return std::nullopt;
}

std::optional<Answer> ShellCommands::run_app(std::string_view command) {
    if (command == "name") {
        return Answer(nlohmann::ordered_json(app_.name));
    }
    if (command == "version") {
        return Answer(nlohmann::ordered_json(app_.version));
    }
    if (command == "identifier") {
        return Answer(nlohmann::ordered_json(app_.identifier));
    }
    return std::nullopt;
}

std::optional<Answer> ShellCommands::run_window(std::string_view command, WindowInfo& window) {
    using json = nlohmann::ordered_json;
    if (command == "title") {
        return Answer(json(window.title()));
    }
    if (command == "is_visible") {
        return Answer(json(window.is_visible()));
    }
    if (command == "is_focused") {
        return Answer(json(window.is_focused()));
    }
    if (command == "is_minimized") {
        return Answer(json(window.is_minimized()));
    }
    if (command == "is_maximized") {
        return Answer(json(window.is_maximized()));
    }
    if (command == "is_resizable") {
        return Answer(json(window.is_resizable()));
    }
    if (command == "is_decorated") {
        return Answer(json(window.is_decorated()));
    }
    if (command == "inner_size") {
        // Example: a content area of 800×600 physical pixels answers {"width":800,"height":600},
        // with width first as ordered_json keeps insertion order.
        const auto [width, height] = window.inner_size();
        json size;
        size["width"] = width;
        size["height"] = height;
        return Answer(size);
    }
    if (command == "scale_factor") {
        return Answer(json(window.scale_factor()));
    }
    if (command == "toggle_maximize") {
        window.toggle_maximize();
        return Answer(json(nullptr));
    }
    return std::nullopt;
}

std::optional<Answer> ShellCommands::run_opener(std::string_view command,
                                                const nlohmann::json& args) {
    const commands::ArgumentReader arguments(command, args);
    if (command == "open_url") {
        const auto url = arguments.string("url");
        if (!url) {
            return Answer(fail(url.error()));
        }
        // A program named by the page is never used: only the system's default handler.
        if (args.contains("with") && !args["with"].is_null()) {
            return Answer(fail("Not allowed to open url " + *url + " with a named program"));
        }
        if (!opener_scope_allows(grant_, *url)) {
            return Answer(fail("Not allowed to open url " + *url));
        }
        return done(opener_.open_url(*url));
    }
    if (command == "reveal_item_in_dir") {
        // reveal_item_in_dir needs only a string "path" argument; a missing or non-string one is
        // reported with the reader's error.
        const auto path = arguments.string("path");
        if (!path) {
            return Answer(fail(path.error()));
        }
        return done(opener_.reveal_in_folder(*path));
    }
    return std::nullopt;
}

}  // namespace tavrin::shell
