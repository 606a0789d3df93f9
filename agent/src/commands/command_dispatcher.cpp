/*
 * Routes each page command by name to a member function through a fixed table of member pointers.
 * Each handler gets an ArgumentReader built for that command and the calling window. invoke scans
 * the table in order and gives nullopt for an unknown name, leaving the answer to the shell. The
 * dispatcher owns its services, a ConfigFile on the configured path and a TrackingCommands that
 * binds to the shared AppState and to that ConfigFile. Every argument is read before a handler
 * acts, so a refused call changes nothing.
 */
#include <array>
#include <utility>

#include "commands/argument_reader.hpp"
#include "commands/command_services.hpp"
#include "commands/config_file.hpp"
#include "commands/tracking_commands.hpp"

namespace tavrin::commands {
namespace {

using Answer = Result<nlohmann::ordered_json>;

Answer null_answer() {
    return nlohmann::ordered_json(nullptr);
}

class CommandDispatcher : public CommandHandler {
  public:
    // Members are initialised in declaration order, so services_ holds its moved-in fields before
    // config_ reads config_path, and config_ exists before tracking_ binds a reference to it;
    // reordering the fields would read a moved-from or unbuilt member.
    CommandDispatcher(AppState& state, AppControl& app, CommandServices services)
        : app_(app),
          services_(std::move(services)),
          config_(services_.config_path),
          tracking_(state, services_.start_task, config_) {}

    std::optional<Answer> invoke(std::string_view name, const nlohmann::json& args,
                                 WindowControl& calling_window) override {
        for (const auto& command : commands) {
            if (command.name == name) {
                return (this->*command.run)(ArgumentReader(name, args), calling_window);
            }
        }
        return std::nullopt;
    }

  private:
    using Run = Answer (CommandDispatcher::*)(const ArgumentReader&, WindowControl&);
    struct Command {
        std::string_view name;
        Run run;
    };
    // The 10 must equal the number of entries in the table defined below.
    static const std::array<Command, 10> commands;

    Answer get_supabase_config(const ArgumentReader&, WindowControl&) {
        nlohmann::ordered_json config;
        config["url"] = services_.backend.url;
        config["key"] = services_.backend.key;
        return config;
    }

    // Unlike resume_monitoring, this saves the ID in the config file, but only when no task is
    // already marked running.
    Answer start_monitoring_with_credentials(const ArgumentReader& args, WindowControl&) {
        auto employee_id = args.string("employeeId");
        if (!employee_id) {
            return Failure{employee_id.error()};
        }
        tracking_.start(std::move(employee_id).value());
        return null_answer();
    }

    Answer resume_monitoring(const ArgumentReader& args, WindowControl&) {
        auto employee_id = args.string("employeeId");
        if (!employee_id) {
            return Failure{employee_id.error()};
        }
        tracking_.resume(std::move(employee_id).value());
        return null_answer();
    }

    Answer pause_monitoring(const ArgumentReader&, WindowControl&) {
        tracking_.pause();
        return null_answer();
    }

    Answer stop_monitoring_and_logout(const ArgumentReader&, WindowControl&) {
        tracking_.stop_and_forget();
        return null_answer();
    }

    Answer get_saved_employee_id(const ArgumentReader&, WindowControl&) {
        return nlohmann::ordered_json(config_.saved_employee_id());
    }

    // Both keys are checked before anything is shown; with no notifier bound the call still
    // answers null.
    Answer show_notification(const ArgumentReader& args, WindowControl&) {
        auto title = args.string("title");
        if (!title) {
            return Failure{title.error()};
        }
        auto body = args.string("body");
        if (!body) {
            return Failure{body.error()};
        }
        if (services_.notifier) {
            services_.notifier->show(std::move(title).value(), std::move(body).value());
        }
        return null_answer();
    }

    Answer save_and_open_document(const ArgumentReader& args, WindowControl&) {
        auto filename = args.string("filename");
        if (!filename) {
            return Failure{filename.error()};
        }
        auto bytes = args.bytes("bytes");
        if (!bytes) {
            return Failure{bytes.error()};
        }
        // Unlike notifier, documents is dereferenced unchecked, so the services must include a
        // document system; a refused file name arrives prefixed with "Failed to create file: ".
        auto path = commands::save_and_open_document(*services_.documents, *filename, *bytes);
        if (!path) {
            return Failure{path.error()};
        }
        return nlohmann::ordered_json(std::move(path).value());
    }

    Answer hide_window(const ArgumentReader&, WindowControl& calling_window) {
        (void)calling_window.hide();  // a window that cannot be hidden changes nothing
        return null_answer();
    }

    // Requests exit status 0 and still answers null to the page.
    Answer exit_app(const ArgumentReader&, WindowControl&) {
        app_.request_exit(0);
        return null_answer();
    }

    AppControl& app_;
    CommandServices services_;
    ConfigFile config_;
    TrackingCommands tracking_;
};

// Lookup is by exact name in this order, so each name must appear once and match the page's
// spelling.
const std::array<CommandDispatcher::Command, 10> CommandDispatcher::commands = {{
    {"get_supabase_config", &CommandDispatcher::get_supabase_config},
    {"start_monitoring_with_credentials", &CommandDispatcher::start_monitoring_with_credentials},
    {"resume_monitoring", &CommandDispatcher::resume_monitoring},
    {"pause_monitoring", &CommandDispatcher::pause_monitoring},
    {"stop_monitoring_and_logout", &CommandDispatcher::stop_monitoring_and_logout},
    {"get_saved_employee_id", &CommandDispatcher::get_saved_employee_id},
    {"show_notification", &CommandDispatcher::show_notification},
    {"save_and_open_document", &CommandDispatcher::save_and_open_document},
    {"hide_window", &CommandDispatcher::hide_window},
    {"exit_app", &CommandDispatcher::exit_app},
}};

}  // namespace

std::unique_ptr<CommandHandler> make_command_handler(AppState& state, AppControl& app,
                                                     CommandServices services) {
    return std::make_unique<CommandDispatcher>(state, app, std::move(services));
}

}  // namespace tavrin::commands
