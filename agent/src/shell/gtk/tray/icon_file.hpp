#pragma once

#include <string>

#include "common/result.hpp"
#include "common/rgba_image.hpp"

namespace tavrin {

// An image written as PNG into a directory of its own under the user's runtime directory,
// readable only by the user; both are deleted when this value goes.
class IconFile {
  public:
    static Result<IconFile> write(const RgbaImage& image);
    IconFile(IconFile&& other) noexcept;
    IconFile& operator=(IconFile&&) = delete;
    IconFile(const IconFile&) = delete;
    ~IconFile();

    const std::string& path() const { return path_; }

  private:
    IconFile(std::string directory, std::string path)
        : directory_(std::move(directory)), path_(std::move(path)) {}
    std::string directory_;
    std::string path_;
};

}  // namespace tavrin
