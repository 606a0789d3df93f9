#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "common/result.hpp"

namespace tavrin::platform {

// The preferred folder for saved documents (the user's Downloads folder), or nullopt when the
// environment names none. It may not exist.
std::optional<std::filesystem::path> downloads_candidate();

// The system's temporary directory.
std::filesystem::path temporary_directory();

// Whether anything (file, folder, link) exists at `path`.
bool entry_exists(const std::filesystem::path& path);

// Creates the file (or empties an existing one) and writes all bytes. The error is the full
// answer text: "Failed to create file: ..." or "Failed to write file: ..." with the system's text.
Result<void> write_document(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// The system's message for an error code, followed by " (os error N)".
std::string system_error_text(int code);

// Opens the file with its default application, without a shell; the outcome is not reported.
void open_with_default_application(const std::filesystem::path& path);

}  // namespace tavrin::platform
