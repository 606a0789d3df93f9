#pragma once

#include <string>

#include "common/result.hpp"
#include "common/rgba_image.hpp"
#include "platform/linux/private_folder.hpp"

namespace tavrin {

// An image written as PNG into a locked folder of its own under the user's runtime directory,
// readable only by the user; both are deleted when this value goes. Folders that ended runs left
// there (a run killed, or ended by a signal that runs no clean-up) are swept first.
class IconFile {
  public:
    static Result<IconFile> write(const RgbaImage& image);
    IconFile(IconFile&& other) noexcept = default;
    IconFile& operator=(IconFile&&) = delete;
    IconFile(const IconFile&) = delete;

    const std::string& path() const { return path_; }

  private:
    IconFile(platform::PrivateFolder folder, std::string path)
        : folder_(std::move(folder)), path_(std::move(path)) {}
    platform::PrivateFolder folder_;
    std::string path_;
};

}  // namespace tavrin
