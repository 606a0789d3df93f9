#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "common/result.hpp"
#include "platform/linux/unique_fd.hpp"

namespace tavrin::platform {

// Opens the regular file at `path` for writing, creating it private to its owner, and empties
// it. Never follows a link at `path` (ELOOP), never waits on a pipe, and refuses anything that
// is not a regular file (ENXIO, as for a pipe nobody reads) before truncating. The error is the
// errno value.
Result<UniqueFd, int> open_regular_file_for_writing(const std::filesystem::path& path);

// Reads to the end of the file; nullopt on a read error (a folder, say).
std::optional<std::string> read_all(int fd);

// Writes all bytes; the error is the errno value.
Result<void, int> write_all(int fd, std::span<const std::uint8_t> bytes);

}  // namespace tavrin::platform
