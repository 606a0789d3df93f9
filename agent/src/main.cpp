#include "assets/asset_table.hpp"
#include "commands/command_handler.hpp"
#include "shell/application.hpp"
#include "shell/process_setup.hpp"

int main() {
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
