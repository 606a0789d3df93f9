#include "platform/linux/private_folder.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "platform/documents.hpp"

namespace tavrin::platform {

namespace {

// The folder at `path` opened and locked for as long as the descriptor lives; nullopt when it
// is not a folder (a link included) or someone else holds it.
std::optional<UniqueFd> lock_folder(const std::filesystem::path& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        return std::nullopt;
    }
    return fd;
}

void remove_folder(const std::filesystem::path& folder) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace

Result<PrivateFolder> PrivateFolder::make(const std::filesystem::path& directory,
                                          std::string_view prefix) {
    std::string pattern = (directory / (std::string(prefix) + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        return fail(system_error_text(errno));
    }
    auto lock = lock_folder(pattern);
    if (!lock) {
        const int error = errno;
        remove_folder(pattern);
        return fail(system_error_text(error));
    }
    return PrivateFolder(pattern, std::move(*lock));
}

PrivateFolder::PrivateFolder(std::filesystem::path path, UniqueFd lock)
    : path_(std::move(path)), lock_(std::move(lock)) {}

PrivateFolder::PrivateFolder(PrivateFolder&& other) noexcept
    : path_(std::exchange(other.path_, {})), lock_(std::move(other.lock_)) {}

PrivateFolder::~PrivateFolder() {
    if (!path_.empty()) {
        remove_folder(path_);  // before the lock goes, so that no sweep meets it half removed
    }
}

void sweep_stale_private_folders(const std::filesystem::path& directory, std::string_view prefix) {
    std::error_code error;
    for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end;
         it.increment(error)) {
        const auto& path = it->path();
        if (!path.filename().string().starts_with(prefix)) {
            continue;
        }
        const auto lock = lock_folder(path);
        struct stat info {};
        if (lock && ::fstat(lock->get(), &info) == 0 && info.st_uid == ::geteuid()) {
            remove_folder(path);
        }
    }
}

}  // namespace tavrin::platform
