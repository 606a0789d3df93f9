#include "platform/linux/download_files.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tavrin::platform {

Result<void, int> move_without_replacing(const std::filesystem::path& from,
                                         const std::filesystem::path& to) {
    // The staging folder is the user's own, so the file there is the one the engine wrote.
    if (::chmod(from.c_str(), S_IRUSR | S_IWUSR) != 0) {
        return Failure{errno};
    }
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return {};
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return Failure{errno};
    }
    // A file system that cannot rename without replacing: a hard link never replaces either.
    if (::link(from.c_str(), to.c_str()) != 0) {
        return Failure{errno};
    }
    ::unlink(from.c_str());
    return {};
}

}  // namespace tavrin::platform
