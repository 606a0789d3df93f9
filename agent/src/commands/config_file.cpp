#include "commands/config_file.hpp"

#include <cstdio>
#include <fstream>
#include <memory>
#include <system_error>

#include <nlohmann/json.hpp>

#include "json/read.hpp"
#include "json/strict_parse.hpp"
#include "json/write.hpp"

namespace tavrin::commands {
namespace {

// The whole content of a file, or nullopt when it cannot be opened or read (a folder, say).
std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.string().c_str(), "rb"),
                                                         &std::fclose);
    if (!file) {
        return std::nullopt;
    }
    std::string content;
    char buffer[4096];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        content.append(buffer, count);
    }
    if (std::ferror(file.get())) {
        return std::nullopt;
    }
    return content;
}

}  // namespace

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
    const std::string content = encode_app_config(employee_id);
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

void ConfigFile::remove() const {
    std::error_code error;
    // Only a file is deleted: a folder of that name is not the config file.
    if (std::filesystem::is_directory(std::filesystem::symlink_status(path_, error))) {
        return;
    }
    if (std::filesystem::remove(path_, error) || !error) {
        return;
    }
    // Where a read-only mark blocks deletion (Windows), lift it and try once more. The mark is
    // never changed through a link.
    std::filesystem::permissions(
        path_, std::filesystem::perms::owner_write,
        std::filesystem::perm_options::add | std::filesystem::perm_options::nofollow, error);
    if (!error) {
        std::filesystem::remove(path_, error);
    }
}

std::string ConfigFile::saved_employee_id() const {
    const auto content = read_whole_file(path_);
    return content ? parse_app_config(*content).value_or("") : "";
}

}  // namespace tavrin::commands
