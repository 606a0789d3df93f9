#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "common/result.hpp"

namespace tavrin::platform {

// Small files of the program's own (config.json), kept to plain files: a link at the path is
// never followed, a pipe or device there is never waited on or written to.

// The whole content of the regular file at `path`, or nullopt when there is none, it is something
// else (a link, a folder, a pipe), it is over 64 KiB (far more than the program writes) or it
// cannot be read.
std::optional<std::string> read_plain_file(const std::filesystem::path& path);

// Creates the file (private to its owner) or empties the regular file there, and writes all
// bytes; a file of another user or with another hard link is left as it was. The error is the
// system's error text.
Result<void> replace_plain_file(const std::filesystem::path& path,
                                std::span<const std::uint8_t> bytes);

// Deletes the file at `path` (a link itself, never its target; never a folder). Where a read-only
// mark blocks deletion (Windows), it is lifted for one more try and put back when that fails too.
bool delete_plain_file(const std::filesystem::path& path);

}  // namespace tavrin::platform
