#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>
#include <vector>

#include "common/result.hpp"

namespace tavrin::shell {

// The folder that the page's browser downloads go to: the one a saved document goes to (the
// Downloads folder when anything is there, else the temporary directory), and the longest file
// name it takes.
struct DownloadFolder {
    std::filesystem::path directory;
    std::size_t max_name_bytes;
};
DownloadFolder download_folder();

// Every folder a download may have gone to, whichever of them is the download folder now: the
// Downloads folder (when the desktop names one) and the temporary directory.
std::vector<std::filesystem::path> download_places();

// Removes the staging folders that ended runs left in any of the download places.
void sweep_stale_downloads();

// Moves the finished download `staged` into `directory` as `name`, or as the first free one of
// "name (1).ext", "name (2).ext", ..., each shortened to `max_name_bytes` and skipped when the
// shortened name is one the name rules refuse; an existing entry of any kind is never replaced and
// a link is never followed. Answers the file's path, or the system's error text.
Result<std::filesystem::path> move_in_under_a_free_name(const std::filesystem::path& staged,
                                                        const std::filesystem::path& directory,
                                                        std::string_view name,
                                                        std::size_t max_name_bytes);

}  // namespace tavrin::shell
