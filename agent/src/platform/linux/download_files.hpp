#pragma once

#include <filesystem>
#include <string_view>

#include "common/result.hpp"
#include "platform/linux/unique_fd.hpp"

namespace tavrin::platform {

// The names of the program's private folders: a download's staging folder, the tray icon's.
inline constexpr std::string_view download_staging_prefix = ".tavrin-download-";
inline constexpr std::string_view tray_icon_folder_prefix = "tavrin-agent-";

// A private folder of the program's for the length of a run: where the web engine writes one
// download before the file is moved into the save folder, or where the tray icon's image lies. A
// new folder of the user's own, named `prefix` and six random characters, where nobody else can
// put a link or a file. It is locked while this object lives, so that another running instance of
// the program never sweeps it away, and removed with whatever is in it when dropped.
class StagingFolder {
  public:
    // The error is the system's error text.
    static Result<StagingFolder> make(const std::filesystem::path& directory,
                                      std::string_view prefix = download_staging_prefix);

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

// Removes the folders whose names begin with `prefix` that ended runs left in `directory` (a run
// killed, or ended by a signal or failure that ran no clean-up): only ours by name and by owner,
// real folders (never a link), and none that a running instance holds.
void sweep_stale_staging_folders(const std::filesystem::path& directory,
                                 std::string_view prefix = download_staging_prefix);

// Makes the staged file `from` private to its owner and moves it to `to`, unless anything at all
// is there (a file, a folder, a link, a link to nowhere): nothing is replaced and no link is
// followed. The error is the errno value (EEXIST: the name is taken).
Result<void, int> move_without_replacing(const std::filesystem::path& from,
                                         const std::filesystem::path& to);

}  // namespace tavrin::platform
