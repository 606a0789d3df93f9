/*
 * Converts between an employee ID and the config file's JSON text, and reads, replaces or deletes
 * that file at its stored path. save and remove drop the outcome of the platform call.
 * saved_employee_id treats an unreadable file and unparsable content alike as no ID and answers
 * "".
 */
#include "commands/config_file.hpp"

#include <cstdint>
#include <span>

#include <nlohmann/json.hpp>

#include "json/read.hpp"
#include "json/strict_parse.hpp"
#include "json/write.hpp"
#include "platform/plain_files.hpp"

namespace tavrin::commands {

std::string encode_app_config(std::string_view employee_id) {
    nlohmann::ordered_json record;
    record["employee_id"] = std::string(employee_id);
    return json::write_compact(record);
}

std::optional<std::string> parse_app_config(std::string_view text) {
    auto value = json::parse_strict(text);
    if (!value) {
        return std::nullopt;
    }
    // A null first slot means the record holds no employee_id; that case and a non-string value
    // both give nullopt, like a parse failure.
    auto fields = json::record_fields(*value, "AppConfig", {"employee_id"});
    if (!fields || fields->front() == nullptr) {
        return std::nullopt;
    }
    auto employee_id = json::read_string(*fields->front());
    if (!employee_id) {
        return std::nullopt;
    }
    return std::move(employee_id).value();
}

ConfigFile::ConfigFile(std::filesystem::path path) : path_(std::move(path)) {}

void ConfigFile::save(std::string_view employee_id) const {
    // The whole text replaces the file in one call; the ID "e42" writes {"employee_id":"e42"}.
    const std::string content = encode_app_config(employee_id);
    (void)platform::replace_plain_file(
        path_, std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size()));
}

void ConfigFile::remove() const {
    (void)platform::delete_plain_file(path_);
}

std::string ConfigFile::saved_employee_id() const {
    const auto content = platform::read_plain_file(path_);
    return content ? parse_app_config(*content).value_or("") : "";
}

}  // namespace tavrin::commands
