#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "common/result.hpp"
#include "platform/linux/unique_fd.hpp"

namespace tavrin::platform {

// Opens the regular file at `path` for writing, creating it private to its owner, and empties
// it. Never follows a link at `path` (ELOOP), never waits on a pipe, and refuses, before
// truncating, anything that is not a regular file (ENXIO, as for a pipe nobody reads), a file of
// another user (EACCES), such as one planted in a shared folder, and a file with another name
// elsewhere (EMLINK): a hard link planted there would have us empty the file it shares. The error
// is the errno value.
Result<UniqueFd, int> open_regular_file_for_writing(const std::filesystem::path& path);

// Writes all bytes at the start of the file just opened above and ends the file after them.
// Another instance may write the same file between our emptying it and our write; ending it here
// keeps its longer content's tail from following ours. The error is the errno value.
Result<void, int> write_whole_content(int fd, std::span<const std::uint8_t> bytes);

struct RegularFileWriteFailure {
    enum class Step { create, write };
    Step step;
    int code;  // errno
};

// The one writer of whole files (documents and the program's own): opens the file as above,
// writes its whole content and closes it. A failed close is a failed write: data can still be lost
// there (quota, network file systems).
Result<void, RegularFileWriteFailure> write_own_regular_file(const std::filesystem::path& path,
                                                             std::span<const std::uint8_t> bytes);

enum class LinkRule { refuse, follow };

// The whole content of the regular file at `path`; nullopt when it cannot be read, is anything
// else (a pipe is never waited on, a device never read) or is larger than `max_bytes`. A link at
// `path` is followed only with LinkRule::follow.
std::optional<std::string> read_regular_file(const std::filesystem::path& path, LinkRule links,
                                             std::size_t max_bytes);

// Writes all bytes; the error is the errno value.
Result<void, int> write_all(int fd, std::span<const std::uint8_t> bytes);

}  // namespace tavrin::platform
