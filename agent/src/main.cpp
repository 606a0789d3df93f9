#include "assets/asset_table.hpp"
#include "commands/command_handler.hpp"
#include "monitor/http_init.hpp"
#include "shell/application.hpp"
#include "shell/process_setup.hpp"

int main() {
    // Before any thread exists: the HTTP library's global set-up is not thread-safe.
    tavrin::init_http_once();
    tavrin::shell::prepare_process();

    tavrin::shell::ProgramParts parts{
        .page_assets = tavrin::assets::embedded_page_assets(),
        .make_command_handler = tavrin::make_command_handler,
        // The tray: its setup hook and the window behaviour of the window "main".
        .setup_hook = nullptr,
        .make_window_control = nullptr,
    };
    tavrin::shell::run(std::move(parts));
}
