#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin::platform::linux_desktop {

// The value of `key` (e.g. "XDG_DOWNLOAD_DIR") in the text of a user-dirs.dirs file, with
// "$HOME" expanded and shell escapes removed. An entry that is empty, relative, or needs a
// home directory that is unknown counts as absent.
std::optional<std::filesystem::path> user_dirs_entry(
    std::string_view content, std::string_view key,
    const std::optional<std::filesystem::path>& home);

// The download folder from the environment and the user-dirs file: its XDG_DOWNLOAD_DIR entry
// when configured, else $HOME/Downloads; nullopt without a usable home, and when the entry names
// the home folder itself (the user-dirs way of saying that there is no download folder). `getenv`
// answers nullopt for an unset variable; `read_file` nullopt for a file that cannot be read.
std::optional<std::filesystem::path> download_folder(
    const std::function<std::optional<std::string>(const char*)>& getenv,
    const std::function<std::optional<std::string>(const std::filesystem::path&)>& read_file);

}  // namespace tavrin::platform::linux_desktop
