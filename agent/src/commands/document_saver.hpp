#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace tavrin::commands {

// The disk and desktop operations that saving a document needs. The program uses the platform's;
// tests replace the opener to see what would be opened.
class DocumentSystem {
  public:
    virtual ~DocumentSystem() = default;
    virtual std::optional<std::filesystem::path> downloads_candidate() = 0;
    virtual std::filesystem::path temporary_directory() = 0;
    virtual bool entry_exists(const std::filesystem::path& path) = 0;
    // The error is the complete answer text ("Failed to create file: ..." or "Failed to write
    // ...").
    virtual Result<void> write_document(const std::filesystem::path& path,
                                        std::span<const std::uint8_t> bytes) = 0;
    virtual void open_with_default_application(const std::filesystem::path& path) = 0;
};

// Forwards every operation to the platform layer.
class PlatformDocuments : public DocumentSystem {
  public:
    std::optional<std::filesystem::path> downloads_candidate() override;
    std::filesystem::path temporary_directory() override;
    bool entry_exists(const std::filesystem::path& path) override;
    Result<void> write_document(const std::filesystem::path& path,
                                std::span<const std::uint8_t> bytes) override;
    void open_with_default_application(const std::filesystem::path& path) override;
};

// The candidate when anything exists there (even a plain file: creating inside it then fails
// with the system's error), else the temporary directory. No directory is ever created.
std::filesystem::path choose_save_directory(const std::optional<std::filesystem::path>& candidate,
                                            bool candidate_exists,
                                            const std::filesystem::path& temporary);

// Saves `bytes` under the sanitised `filename` in the save directory, opens the file when it is
// a document type, and answers the file's full path; or the error text of the failed step.
Result<std::string> save_and_open_document(DocumentSystem& system, std::string_view filename,
                                           std::span<const std::uint8_t> bytes);

}  // namespace tavrin::commands
