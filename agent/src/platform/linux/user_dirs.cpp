#include "platform/linux/user_dirs.hpp"

namespace tavrin::platform::linux_desktop {
namespace {

// An empty or relative value is treated as unset, like the XDG base-directory rules do.
std::optional<std::filesystem::path> absolute_or_nothing(std::optional<std::string> value) {
    if (!value || value->empty() || value->front() != '/') {
        return std::nullopt;
    }
    return std::filesystem::path(*value);
}

// Equal paths, apart from "." parts, doubled and trailing separators.
bool same_folder(const std::filesystem::path& a, const std::filesystem::path& b) {
    const auto normal = [](const std::filesystem::path& path) {
        auto result = path.lexically_normal();
        return result.has_filename() ? result : result.parent_path();
    };
    return normal(a) == normal(b);
}

std::string_view trim_leading_blanks(std::string_view text) {
    const auto start = text.find_first_not_of(" \t");
    return start == std::string_view::npos ? std::string_view{} : text.substr(start);
}

// The text between the quotes of `"..."`, with backslash escapes removed; nullopt when unquoted.
std::optional<std::string> unquote(std::string_view text) {
    if (text.empty() || text.front() != '"') {
        return std::nullopt;
    }
    std::string value;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            return value;
        }
        if (c == '\\' && i + 1 < text.size()) {
            value += text[++i];
            continue;
        }
        value += c;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> user_dirs_entry(
    std::string_view content, std::string_view key,
    const std::optional<std::filesystem::path>& home) {
    std::optional<std::filesystem::path> found;
    while (!content.empty()) {
        const auto end = content.find('\n');
        std::string_view line = trim_leading_blanks(content.substr(0, end));
        content = end == std::string_view::npos ? std::string_view{} : content.substr(end + 1);

        if (!line.starts_with(key)) {
            continue;
        }
        line = trim_leading_blanks(line.substr(key.size()));
        if (!line.starts_with('=')) {
            continue;
        }
        auto value = unquote(trim_leading_blanks(line.substr(1)));
        if (!value) {
            continue;
        }
        // The last entry for a key wins, as when the file is sourced by a shell.
        found.reset();
        if (value->starts_with("$HOME") && (value->size() == 5 || (*value)[5] == '/')) {
            if (home) {
                const std::string rest = value->substr(5);
                found = rest.find_first_not_of('/') == std::string::npos
                            ? *home
                            : *home / std::filesystem::path(rest).relative_path();
            }
        } else {
            found = absolute_or_nothing(std::move(value));
        }
    }
    return found;
}

std::optional<std::filesystem::path> download_folder(
    const std::function<std::optional<std::string>(const char*)>& getenv,
    const std::function<std::optional<std::string>(const std::filesystem::path&)>& read_file) {
    const auto home = absolute_or_nothing(getenv("HOME"));
    auto config_home = absolute_or_nothing(getenv("XDG_CONFIG_HOME"));
    if (!config_home && home) {
        config_home = *home / ".config";
    }
    if (config_home) {
        if (auto content = read_file(*config_home / "user-dirs.dirs")) {
            if (auto entry = user_dirs_entry(*content, "XDG_DOWNLOAD_DIR", home)) {
                // xdg-user-dirs sets a folder to the home folder itself to say there is none.
                if (home && same_folder(*entry, *home)) {
                    return std::nullopt;
                }
                return entry;
            }
        }
    }
    if (home) {
        return *home / "Downloads";
    }
    return std::nullopt;
}

}  // namespace tavrin::platform::linux_desktop
