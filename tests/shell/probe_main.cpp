// The shell with a probe page and a command handler that reports to standard output, so that
// window tests can watch the page from outside.
#include <iostream>
#include <stdexcept>
#include <string>

#include "assets/asset_table.hpp"
#include "commands/command_handler.hpp"
#include "config/backend_settings.hpp"
#include "shell/application.hpp"
#include "shell/process_setup.hpp"

namespace {

using Answer = tavrin::Result<nlohmann::ordered_json>;

class ProbeHandler final : public tavrin::CommandHandler {
  public:
    ProbeHandler(tavrin::AppControl& app, std::string scenario)
        : app_(app), scenario_(std::move(scenario)) {}

    std::optional<Answer> invoke(std::string_view name, const nlohmann::json& args,
                                 tavrin::WindowControl& window) override {
        if (name == "scenario") {
            return Answer(nlohmann::ordered_json(scenario_));
        }
        if (name == "report") {
            std::cout << "REPORT " << args.dump() << std::endl;
            return Answer(nlohmann::ordered_json(nullptr));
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
};

}  // namespace

int main(int argc, char** argv) {
    tavrin::shell::prepare_process();
    const std::string scenario = argc > 1 ? argv[1] : "checks";
    tavrin::shell::ProgramParts parts{
        .page_assets = tavrin::assets::embedded_page_assets(),
        .make_command_handler =
            [scenario](tavrin::AppState&, tavrin::AppControl& app) {
                return std::make_unique<ProbeHandler>(app, scenario);
            },
        .setup_hook = [scenario](tavrin::shell::Application& app) -> tavrin::Result<void> {
            if (scenario == "setup-fails") {
                return tavrin::fail("no tray for the probe");
            }
            // The window exists before the setup hook runs.
            return app.main_gtk_window() ? tavrin::Result<void>()
                                         : tavrin::fail("window missing at setup");
        },
        .make_window_control = nullptr,
    };
    tavrin::shell::run(std::move(parts));
}
