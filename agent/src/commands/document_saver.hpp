#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/result.hpp"
#include "platform/documents.hpp"

namespace tavrin::commands {

// The candidate when anything exists there (even a plain file: creating inside it then fails
// with the system's error), else the temporary directory. No directory is ever created.
std::filesystem::path choose_save_directory(const std::optional<std::filesystem::path>& candidate,
                                            bool candidate_exists,
                                            const std::filesystem::path& temporary);

// The save directory of `system` as above: its Downloads folder when anything is there.
std::filesystem::path save_directory(platform::DocumentSystem& system);

// Saves `bytes` under the sanitised `filename` (shortened to the save folder's limit, as its file
// system stores it) in the save directory, opens the file when it is a document type, and answers
// the file's full path; or the error text of the failed step.
Result<std::string> save_and_open_document(platform::DocumentSystem& system,
                                           std::string_view filename,
                                           std::span<const std::uint8_t> bytes);

}  // namespace tavrin::commands
