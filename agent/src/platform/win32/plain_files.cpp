/*
 * Reads, replaces and deletes small files that are expected to be plain disk files. Reading opens
 * the path itself rather than a link's target and gives nothing for anything that is not a plain
 * file. Replacing hands the work to write_own_plain_file and turns its failure code into text.
 * Deleting clears a read-only mark only when that mark alone stands in the way.
 */
#include "platform/plain_files.hpp"

#include <windows.h>

#include "platform/documents.hpp"
#include "platform/win32/plain_disk_file.hpp"
#include "platform/win32/unique_handle.hpp"

namespace tavrin::platform {
namespace {

// Our own files hold a few dozen bytes; anything far larger was not written by us, and reading
// it whole would stall the window.
constexpr std::size_t max_plain_file_bytes = 64 * 1024;

}  // namespace

std::optional<std::string> read_plain_file(const std::filesystem::path& path) {
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link or junction itself, so is_plain_disk_file turns it
    // away instead of reading the file it points to.
    win32::UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, win32::share_all, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file || !win32::is_plain_disk_file(file.get())) {
        return std::nullopt;
    }
    std::string content;
    char buffer[4096];
    DWORD count = 0;
    // A failed ReadFile ends the loop, and the read gives nothing rather than a partial string. A
    // read of zero bytes marks the end of the file.
    while (ReadFile(file.get(), buffer, sizeof buffer, &count, nullptr)) {
        if (count == 0) {
            return content;
        }
        // The check comes before the append, so content never exceeds 64 KiB. A 64 KiB file still
        // reads whole, since the test is strictly greater than.
        if (content.size() + count > max_plain_file_bytes) {
            return std::nullopt;
        }
        content.append(buffer, count);
    }
    return std::nullopt;
}

Result<void> replace_plain_file(const std::filesystem::path& path,
                                std::span<const std::uint8_t> bytes) {
    if (auto written = win32::write_own_plain_file(path, bytes); !written) {
        // Only the system code reaches the text; whether creating or writing failed is dropped.
        return fail(system_error_text(static_cast<int>(written.error().code)));
    }
    return {};
}

bool delete_plain_file(const std::filesystem::path& path) {
    if (DeleteFileW(path.c_str())) {
        return true;
    }
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // The attributes are changed only for a read-only plain file; a folder or reparse point is
    // left as it was.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) == 0 ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        return false;
    }
    const DWORD writable = attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    // Clearing the mark can leave no attributes at all (read-only alone, 0x1, gives 0), and then
    // FILE_ATTRIBUTE_NORMAL is passed. Read-only with archive (0x21) gives 0x20.
    if (!SetFileAttributesW(path.c_str(), writable != 0 ? writable : FILE_ATTRIBUTE_NORMAL)) {
        return false;
    }
    if (DeleteFileW(path.c_str())) {
        return true;
    }
    // Still not deletable (open elsewhere, say): the file keeps the mark it had.
    SetFileAttributesW(path.c_str(), attributes);
    return false;
}

}  // namespace tavrin::platform
