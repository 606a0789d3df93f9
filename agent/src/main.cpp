#include <memory>
#include <optional>

#include "assets/asset_table.hpp"
#include "commands/command_handler.hpp"
#include "monitor/http_init.hpp"
#include "shell/gtk/application.hpp"
#include "shell/gtk/tray/gtk_window_control.hpp"
#include "shell/gtk/tray/tray.hpp"
#include "shell/process_setup.hpp"

namespace {

// The setup hook: the tray icon with its menu, kept by the shell until exit and removed then.
tavrin::Result<void, tavrin::shell::SetupError> setup_tray(tavrin::shell::Application& app) {
    auto tray = tavrin::setup_tray(app, app.default_window_icon());
    if (!tray) {
        return tavrin::Failure{tray.error()};
    }
    auto kept = std::make_shared<std::optional<tavrin::TrayIcon>>(std::move(*tray));
    app.add_exit_cleanup([kept] { kept->reset(); });
    return {};
}

// The window "main": closing and minimising hide it; the tray brings it back.
std::unique_ptr<tavrin::WindowControl> make_window_control(GtkWindow* window) {
    auto control = tavrin::make_window_control(window);
    tavrin::connect_window_events(*control);
    return control;
}

}  // namespace

int main() {
    // Before any thread exists: the HTTP library's global set-up is not thread-safe.
    tavrin::init_http_once();
    tavrin::shell::prepare_process();

    tavrin::shell::ProgramParts parts{
        .page_assets = tavrin::assets::embedded_page_assets(),
        .make_command_handler = tavrin::make_command_handler,
        // The tray: its setup hook and the window behaviour of the window "main".
        .setup_hook = setup_tray,
        .make_window_control = make_window_control,
    };
    tavrin::shell::run(std::move(parts));
}
