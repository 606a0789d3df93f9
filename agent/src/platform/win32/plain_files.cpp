#include "platform/plain_files.hpp"

#include <windows.h>

#include <algorithm>
#include <limits>

#include "platform/documents.hpp"
#include "platform/win32/unique_handle.hpp"

namespace tavrin::platform {
namespace {

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A file on disk itself: not a folder, not a link or junction (opened as the reparse point, not
// its target), not a pipe or device.
bool is_plain_disk_file(HANDLE file) {
    if (GetFileType(file) != FILE_TYPE_DISK) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info)) {
        return false;
    }
    return (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

std::string last_error_text() {
    return system_error_text(static_cast<int>(GetLastError()));
}

}  // namespace

std::optional<std::string> read_plain_file(const std::filesystem::path& path) {
    win32::UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, share_all, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file || !is_plain_disk_file(file.get())) {
        return std::nullopt;
    }
    std::string content;
    char buffer[4096];
    DWORD count = 0;
    while (ReadFile(file.get(), buffer, sizeof buffer, &count, nullptr)) {
        if (count == 0) {
            return content;
        }
        content.append(buffer, count);
    }
    return std::nullopt;
}

Result<void> replace_plain_file(const std::filesystem::path& path,
                                std::span<const std::uint8_t> bytes) {
    // Opened, not replaced: what is found at the path is checked before anything of it changes.
    win32::UniqueHandle file(
        CreateFileW(path.c_str(), GENERIC_WRITE, share_all, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) {
        return fail(last_error_text());
    }
    if (!is_plain_disk_file(file.get())) {
        return fail(system_error_text(ERROR_INVALID_FUNCTION));
    }
    if (!SetEndOfFile(file.get())) {
        return fail(last_error_text());
    }
    while (!bytes.empty()) {
        const auto chunk = static_cast<DWORD>(
            std::min<std::size_t>(bytes.size(), std::numeric_limits<DWORD>::max()));
        DWORD written = 0;
        if (!WriteFile(file.get(), bytes.data(), chunk, &written, nullptr) || written == 0) {
            return fail(last_error_text());
        }
        bytes = bytes.subspan(written);
    }
    return {};
}

bool delete_plain_file(const std::filesystem::path& path) {
    if (DeleteFileW(path.c_str())) {
        return true;
    }
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) == 0 ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        return false;
    }
    const DWORD writable = attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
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
