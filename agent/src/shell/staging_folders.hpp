#pragma once

#include <filesystem>
#include <map>

#include "common/result.hpp"
#include "platform/linux/private_folder.hpp"

namespace tavrin::shell {

// The staging folders of the downloads under way. The program ends with _exit, which runs no
// destructor, so its exit removes them through close_all().
class StagingFolders {
  public:
    // A new staging folder inside `directory`; the error is the system's error text.
    Result<std::filesystem::path> open(const std::filesystem::path& directory);
    // Removes one folder with whatever is in it; nothing for a folder already closed.
    void close(const std::filesystem::path& folder);
    void close_all();

  private:
    std::map<std::filesystem::path, platform::PrivateFolder> live_;
};

}  // namespace tavrin::shell
