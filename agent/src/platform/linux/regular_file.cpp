#include "platform/linux/regular_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tavrin::platform {

Result<UniqueFd, int> open_regular_file_for_writing(const std::filesystem::path& path) {
    // No O_TRUNC here: what is found at the path is checked before anything of it changes.
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                       S_IRUSR | S_IWUSR));
    if (!fd) {
        return Failure{errno};
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        return Failure{errno};
    }
    if (!S_ISREG(info.st_mode)) {
        return Failure{ENXIO};
    }
    if (info.st_uid != ::geteuid()) {
        return Failure{EACCES};
    }
    if (info.st_nlink > 1) {
        return Failure{EMLINK};
    }
    if (::ftruncate(fd.get(), 0) != 0) {
        return Failure{errno};
    }
    return fd;
}

Result<void, int> write_whole_content(int fd, std::span<const std::uint8_t> bytes) {
    if (auto written = write_all(fd, bytes); !written) {
        return written;
    }
    if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) {
        return Failure{errno};
    }
    return {};
}

Result<void, RegularFileWriteFailure> write_own_regular_file(const std::filesystem::path& path,
                                                             std::span<const std::uint8_t> bytes) {
    using Step = RegularFileWriteFailure::Step;
    auto fd = open_regular_file_for_writing(path);
    if (!fd) {
        return Failure{RegularFileWriteFailure{Step::create, fd.error()}};
    }
    if (auto written = write_whole_content(fd->get(), bytes); !written) {
        return Failure{RegularFileWriteFailure{Step::write, written.error()}};
    }
    if (::close(fd->release()) != 0) {
        return Failure{RegularFileWriteFailure{Step::write, errno}};
    }
    return {};
}

std::optional<std::string> read_regular_file(const std::filesystem::path& path, LinkRule links,
                                             std::size_t max_bytes) {
    // O_NONBLOCK: opening a pipe for reading would otherwise wait for a writer.
    const int flags =
        O_RDONLY | O_NONBLOCK | O_CLOEXEC | (links == LinkRule::refuse ? O_NOFOLLOW : 0);
    UniqueFd fd(::open(path.c_str(), flags));
    struct stat info {};
    if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    // Counted while read, not taken from the size: a file in /proc, say, reports none.
    std::string content;
    char buffer[4096];
    while (true) {
        const ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
        if (count == 0) {
            return content;
        }
        if (count < 0 && errno != EINTR) {
            return std::nullopt;
        }
        if (count > 0) {
            if (content.size() + static_cast<std::size_t>(count) > max_bytes) {
                return std::nullopt;
            }
            content.append(buffer, static_cast<std::size_t>(count));
        }
    }
}

Result<void, int> write_all(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Failure{errno};
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return {};
}

}  // namespace tavrin::platform
