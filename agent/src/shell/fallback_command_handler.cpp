// The command handler used while the program is built without its page commands: it answers
// get_supabase_config and reports every other name as unknown.
#include "commands/command_handler.hpp"
#include "config/backend_settings.hpp"

namespace tavrin {
namespace {

class SettingsOnlyHandler final : public CommandHandler {
  public:
    std::optional<Result<nlohmann::ordered_json>> invoke(std::string_view name,
                                                         const nlohmann::json&,
                                                         WindowControl&) override {
        if (name != "get_supabase_config") {
            return std::nullopt;
        }
        nlohmann::ordered_json config;
        config["url"] = backend_settings().url;
        config["key"] = backend_settings().key;
        return Result<nlohmann::ordered_json>(std::move(config));
    }
};

}  // namespace

std::unique_ptr<CommandHandler> make_command_handler(AppState&, AppControl&) {
    return std::make_unique<SettingsOnlyHandler>();
}

}  // namespace tavrin
