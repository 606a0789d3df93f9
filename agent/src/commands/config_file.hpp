#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin::commands {

// The config file's content for `employee_id`: {"employee_id":"<id>"}, compact, escaped.
std::string encode_app_config(std::string_view employee_id);

// The employee ID held by a config file's content, or nullopt when the content is not one of
// the accepted forms (an object with a string "employee_id", or an array of one string).
std::optional<std::string> parse_app_config(std::string_view text);

// "config.json", opened by its relative name, so it lies in the working directory at the moment
// of each access. Failures of save and remove are ignored by design: tracking goes on anyway.
// Only a plain file counts: a link there is never followed (deleting removes the link itself),
// and a pipe or folder of that name is neither waited on, written nor read.
class ConfigFile {
  public:
    explicit ConfigFile(std::filesystem::path path = "config.json");

    void save(std::string_view employee_id) const;
    void remove() const;
    // The saved employee ID, or "" when there is none or the file cannot be read.
    std::string saved_employee_id() const;

  private:
    std::filesystem::path path_;
};

}  // namespace tavrin::commands
