/*
 * Keeps each open staging folder's PrivateFolder in a map keyed by its path, so close erases one
 * entry and close_all clears every entry.
 */
#include "shell/staging_folders.hpp"

namespace tavrin::shell {

Result<std::filesystem::path> StagingFolders::open(const std::filesystem::path& directory) {
    auto folder = platform::PrivateFolder::make(directory);
    if (!folder) {
        return fail(folder.error());
    }
    auto path = folder->path();
    live_.emplace(path, std::move(folder).value());
    return path;
}

void StagingFolders::close(const std::filesystem::path& folder) {
    live_.erase(folder);
}

void StagingFolders::close_all() {
    live_.clear();
}

}  // namespace tavrin::shell
