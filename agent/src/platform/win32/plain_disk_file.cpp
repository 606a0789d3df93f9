#include "platform/win32/plain_disk_file.hpp"

#include <algorithm>
#include <limits>

#include "platform/win32/file_owner.hpp"

namespace tavrin::platform::win32 {
namespace {

using Step = PlainFileWriteFailure::Step;

Failure<PlainFileWriteFailure> failed(Step step, DWORD code) {
    return {{step, code}};
}

// How many names the open file has; 0 when that cannot be told.
DWORD link_count(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info{};
    return GetFileInformationByHandle(file, &info) ? info.nNumberOfLinks : 0;
}

}  // namespace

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

Result<UniqueHandle, PlainFileWriteFailure> open_own_plain_file(const std::filesystem::path& path) {
    // Opened, not replaced: what is found at the path is checked before anything of it changes.
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE | READ_CONTROL, share_all, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                  nullptr));
    if (!file) {
        return failed(Step::create, GetLastError());
    }
    if (!is_plain_disk_file(file.get())) {
        return failed(Step::create, ERROR_INVALID_FUNCTION);
    }
    // A shared folder may hold a file another user planted for this program to fill.
    const auto own = belongs_to_current_user(file.get());
    if (!own) {
        return failed(Step::create, own.error());
    }
    if (!*own) {
        return failed(Step::create, ERROR_ACCESS_DENIED);
    }
    // A hard link planted there would have us empty the file it shares a name with elsewhere.
    if (link_count(file.get()) != 1) {
        return failed(Step::create, ERROR_TOO_MANY_LINKS);
    }
    if (!SetEndOfFile(file.get())) {
        return failed(Step::create, GetLastError());
    }
    return file;
}

Result<void, DWORD> write_whole_content(HANDLE file, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const auto chunk = static_cast<DWORD>(
            std::min<std::size_t>(bytes.size(), std::numeric_limits<DWORD>::max()));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) {
            return Failure{GetLastError()};
        }
        bytes = bytes.subspan(written);
    }
    // The file pointer stands after our bytes.
    if (!SetEndOfFile(file)) {
        return Failure{GetLastError()};
    }
    return {};
}

Result<void, PlainFileWriteFailure> write_own_plain_file(const std::filesystem::path& path,
                                                         std::span<const std::uint8_t> bytes) {
    auto file = open_own_plain_file(path);
    if (!file) {
        return Failure{file.error()};
    }
    if (auto written = write_whole_content(file->get(), bytes); !written) {
        return failed(Step::write, written.error());
    }
    // Data can still be lost at close (a full network share, say): that is a failed write.
    if (!CloseHandle(file->release())) {
        return failed(Step::write, GetLastError());
    }
    return {};
}

}  // namespace tavrin::platform::win32
