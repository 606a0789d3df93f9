/*
 * Binds the program's real services for the dispatcher: the backend settings, start_monitor as the
 * task starter, a notifier named with the product's name and identifier, and the platform document
 * system. config_path keeps its default "config.json".
 */
#include "commands/command_services.hpp"
#include "config/product.hpp"
#include "monitor/start_monitor.hpp"

namespace tavrin {

std::unique_ptr<CommandHandler> make_command_handler(AppState& state, AppControl& app) {
    commands::CommandServices services;
    services.backend = backend_settings();
    services.start_task = &start_monitor;
    services.notifier = make_notifier(std::string(product::name), std::string(product::identifier));
    services.documents = platform::make_document_system();
    return commands::make_command_handler(state, app, std::move(services));
}

}  // namespace tavrin
