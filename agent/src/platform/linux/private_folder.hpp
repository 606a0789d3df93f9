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
class PrivateFolder {
  public:
    // The error is the system's error text.
    static Result<PrivateFolder> make(const std::filesystem::path& directory,
                                      std::string_view prefix = download_staging_prefix);

    PrivateFolder(PrivateFolder&& other) noexcept;
    PrivateFolder& operator=(PrivateFolder&&) = delete;
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    ~PrivateFolder();

    const std::filesystem::path& path() const { return path_; }

  private:
    PrivateFolder(std::filesystem::path path, UniqueFd lock);

    std::filesystem::path path_;
    UniqueFd lock_;
};

// Removes the folders whose names begin with `prefix` that ended runs left in `directory` (a run
// killed, or ended by a signal or failure that ran no clean-up): only ours by name and by owner,
// real folders (never a link), and none that a running instance holds.
void sweep_stale_private_folders(const std::filesystem::path& directory,
                                 std::string_view prefix = download_staging_prefix);

}  // namespace tavrin::platform
