#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "common/result.hpp"

namespace tavrin::platform {

// The disk and desktop operations that saving a document needs, one implementation per OS
// (tests supply their own).
class DocumentSystem {
  public:
    virtual ~DocumentSystem() = default;
    // The preferred folder for saved documents (the user's Downloads folder), or nullopt when
    // the environment names none. It may not exist.
    virtual std::optional<std::filesystem::path> downloads_candidate() = 0;
    // The system's temporary directory.
    virtual std::filesystem::path temporary_directory() = 0;
    // The longest file name, in bytes of UTF-8, that a saved document may have; a longer name is
    // shortened. By default no limit is kept.
    virtual std::size_t max_file_name_bytes() { return SIZE_MAX; }
    // Whether the file system drops a name's trailing dots and blanks (Windows does: a file
    // created as "a.pdf." is "a.pdf" on disk). By default names are kept as given.
    virtual bool drops_trailing_dots_and_blanks() { return false; }
    // Whether anything (file, folder, link) exists at `path`.
    virtual bool entry_exists(const std::filesystem::path& path) = 0;
    // Creates the file (or empties an existing one) and writes all bytes. The error is the full
    // answer text: "Failed to create file: ..." or "Failed to write file: ..." with the system's
    // text.
    virtual Result<void> write_document(const std::filesystem::path& path,
                                        std::span<const std::uint8_t> bytes) = 0;
    // Opens the file with its default application, without a shell; the outcome is not reported.
    virtual void open_with_default_application(const std::filesystem::path& path) = 0;
};

// The document system of the OS the program is built for.
std::unique_ptr<DocumentSystem> make_document_system();

// The system's message for an error code, followed by " (os error N)".
std::string system_error_text(int code);

}  // namespace tavrin::platform
