#pragma once

#include <filesystem>

#include "common/result.hpp"
#include "platform/linux/unique_fd.hpp"

namespace tavrin::platform {

// Where the web engine writes one download before the file is moved into the save folder: a new
// folder of the user's own inside the save folder, where nobody else can put a link or a file.
// It is locked while this object lives, so that another running instance of the program never
// sweeps it away, and removed with whatever the engine left in it when dropped.
class StagingFolder {
  public:
    // The error is the system's error text.
    static Result<StagingFolder> make(const std::filesystem::path& directory);

    StagingFolder(StagingFolder&& other) noexcept;
    StagingFolder& operator=(StagingFolder&&) = delete;
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    ~StagingFolder();

    const std::filesystem::path& path() const { return path_; }

  private:
    StagingFolder(std::filesystem::path path, UniqueFd lock);

    std::filesystem::path path_;
    UniqueFd lock_;
};

// Removes the staging folders that ended runs left in `directory` (a run killed, or ended by a
// fatal failure): only ours by name and by owner, real folders (never a link), and none that a
// running instance holds.
void sweep_stale_staging_folders(const std::filesystem::path& directory);

// Makes the staged file `from` private to its owner and moves it to `to`, unless anything at all
// is there (a file, a folder, a link, a link to nowhere): nothing is replaced and no link is
// followed. The error is the errno value (EEXIST: the name is taken).
Result<void, int> move_without_replacing(const std::filesystem::path& from,
                                         const std::filesystem::path& to);

}  // namespace tavrin::platform
