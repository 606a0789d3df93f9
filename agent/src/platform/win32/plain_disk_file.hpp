#pragma once

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <span>

#include "common/result.hpp"

namespace tavrin::platform::win32 {

// Other programs may read, write and delete a file while we hold it open.
inline constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A file on disk itself: not a folder, not a link or junction (opened as the reparse point, not
// its target), not a pipe or device.
bool is_plain_disk_file(HANDLE file);

struct PlainFileWriteFailure {
    enum class Step { create, write };
    Step step;
    DWORD code;
};

// Creates the file at `path`, or empties the one there once it has proved to be a plain disk file
// of this user's with no other name, and writes all bytes. A link, junction, device, pipe, another
// user's file or a file with more than one hard link at the path is left as it was
// (ERROR_INVALID_FUNCTION, ERROR_ACCESS_DENIED for another's, ERROR_TOO_MANY_LINKS).
Result<void, PlainFileWriteFailure> write_own_plain_file(const std::filesystem::path& path,
                                                         std::span<const std::uint8_t> bytes);

}  // namespace tavrin::platform::win32
