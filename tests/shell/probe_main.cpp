// The shell with a probe page and a command handler that reports to standard output, so that
// window tests can watch the page from outside. In the scenario "program-commands" the program's
// own command handler answers the page's calls through the real bridge.
#include <iostream>
#include <stdexcept>
#include <string>

#include <glib-unix.h>
#include <webkit2/webkit2.h>

#include <csignal>

#include "assets/asset_table.hpp"
#include "commands/command_handler.hpp"
#include "config/backend_settings.hpp"
#include "monitor/http_init.hpp"
#include "shell/callback_guard.hpp"
#include "shell/gtk/application.hpp"
#include "shell/process_setup.hpp"

namespace {

using Answer = tavrin::Result<nlohmann::ordered_json>;

class ProbeHandler final : public tavrin::CommandHandler {
  public:
    // `program_commands`: the program's own command handler, which then answers every name
    // but the probe's "scenario" and "report".
    ProbeHandler(tavrin::AppControl& app, std::string scenario, std::string parameter,
                 std::unique_ptr<tavrin::CommandHandler> program_commands)
        : app_(app),
          scenario_(std::move(scenario)),
          parameter_(std::move(parameter)),
          program_(std::move(program_commands)) {}

    std::optional<Answer> invoke(std::string_view name, const nlohmann::json& args,
                                 tavrin::WindowControl& window) override {
        if (name == "scenario") {
            return Answer(nlohmann::ordered_json(scenario_));
        }
        if (name == "parameter") {
            return Answer(nlohmann::ordered_json(parameter_));
        }
        if (name == "report") {
            std::cout << "REPORT " << args.dump() << std::endl;
            return Answer(nlohmann::ordered_json(nullptr));
        }
        if (program_) {
            return program_->invoke(name, args, window);
        }
        if (name == "get_supabase_config") {
            nlohmann::ordered_json config;
            config["url"] = tavrin::backend_settings().url;
            config["key"] = tavrin::backend_settings().key;
            return Answer(config);
        }
        if (name == "fail") {
            return Answer(tavrin::fail("plain failure text"));
        }
        if (name == "throw") {
            throw std::runtime_error("probe handler threw");
        }
        if (name == "hide_window") {
            window.hide();
            return Answer(nlohmann::ordered_json(nullptr));
        }
        if (name == "exit_app") {
            app_.request_exit(0);
            return Answer(nlohmann::ordered_json(nullptr));
        }
        return std::nullopt;
    }

  private:
    tavrin::AppControl& app_;
    std::string scenario_;
    std::string parameter_;
    std::unique_ptr<tavrin::CommandHandler> program_;
};

// SIGUSR1 stands for a fatal failure in an event handler, met at a moment the test chooses.
gboolean fail_in_a_handler(gpointer) {
    tavrin::shell::guard_callback([] { throw std::runtime_error("probe handler failed"); });
    return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
    tavrin::init_http_once();
    tavrin::shell::prepare_process();
    const std::string scenario = argc > 1 ? argv[1] : "checks";
    const std::string parameter = argc > 2 ? argv[2] : "";
    tavrin::shell::ProgramParts parts{
        .page_assets = tavrin::assets::embedded_page_assets(),
        .make_command_handler =
            [scenario, parameter](tavrin::AppState& state, tavrin::AppControl& app) {
                return std::make_unique<ProbeHandler>(app, scenario, parameter,
                                                      scenario == "program-commands"
                                                          ? tavrin::make_command_handler(state, app)
                                                          : nullptr);
            },
        .setup_hook = [scenario, parameter](tavrin::shell::Application& app)
            -> tavrin::Result<void, tavrin::shell::SetupError> {
            if (scenario == "setup-fails") {
                return tavrin::fail("no tray for the probe");
            }
            // The window exists before the setup hook runs.
            GtkWindow* window = app.main_gtk_window();
            if (!window) {
                return tavrin::fail("window missing at setup");
            }
            if (scenario == "slow-download") {
                // A download from the test's server, which holds it open until the program ends.
                // The web context keeps the download alive until it ends.
                g_object_unref(webkit_web_view_download_uri(
                    WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(window))), parameter.c_str()));
                g_unix_signal_add(SIGUSR1, fail_in_a_handler, nullptr);
            }
            return {};
        },
        .make_window_control = nullptr,
    };
    tavrin::shell::run(std::move(parts));
}
