#pragma once

#include <filesystem>
#include <optional>

#include "host_path.hpp"

namespace tavrin::testing {

// The file of another account that the test set-up plants (platform.cmake); wine shows a host
// file of another owner as someone else's. Only root can plant one: without root there is none.
inline std::optional<std::filesystem::path> planted_foreign_file() {
    const std::filesystem::path path(windows_path_of_host_file(TAVRIN_FOREIGN_FILE));
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        return std::nullopt;
    }
    return path;
}

}  // namespace tavrin::testing
