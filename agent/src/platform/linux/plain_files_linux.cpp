#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/documents.hpp"
#include "platform/linux/regular_file.hpp"
#include "platform/plain_files.hpp"

namespace tavrin::platform {

std::optional<std::string> read_plain_file(const std::filesystem::path& path) {
    // O_NONBLOCK: opening a pipe for reading would otherwise wait for a writer.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd) {
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return read_all(fd.get());
}

Result<void> replace_plain_file(const std::filesystem::path& path,
                                std::span<const std::uint8_t> bytes) {
    auto fd = open_regular_file_for_writing(path);
    if (!fd) {
        return fail(system_error_text(fd.error()));
    }
    if (auto written = write_all(fd->get(), bytes); !written) {
        return fail(system_error_text(written.error()));
    }
    if (::close(fd->release()) != 0) {
        return fail(system_error_text(errno));
    }
    return {};
}

bool delete_plain_file(const std::filesystem::path& path) {
    // The file's mode never blocks unlink here (the folder's does), so there is nothing to lift.
    return ::unlink(path.c_str()) == 0;
}

}  // namespace tavrin::platform
