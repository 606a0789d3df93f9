#pragma once

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <span>

#include "common/result.hpp"
#include "platform/win32/unique_handle.hpp"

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

// Creates the file at `path` for writing, or opens and empties the one there once it has proved to
// be a plain disk file of this user's with no other name. A link, junction, device, pipe, another
// user's file or a file with more than one hard link at the path is left as it was
// (ERROR_INVALID_FUNCTION, ERROR_ACCESS_DENIED for another's, ERROR_TOO_MANY_LINKS).
Result<UniqueHandle, PlainFileWriteFailure> open_own_plain_file(const std::filesystem::path& path);

// Writes all bytes at the start of the file just opened above and ends the file after them.
// Another instance may write the same file between our emptying it and our write; ending it here
// keeps its longer content's tail from following ours.
Result<void, DWORD> write_whole_content(HANDLE file, std::span<const std::uint8_t> bytes);

// Opens the file as above, writes its whole content and closes it.
Result<void, PlainFileWriteFailure> write_own_plain_file(const std::filesystem::path& path,
                                                         std::span<const std::uint8_t> bytes);

}  // namespace tavrin::platform::win32
