#pragma once

#include <cstdint>
#include <vector>

namespace tavrin {

// An image as 8-bit RGBA pixels, rows top to bottom (width * height * 4 bytes): the application's
// default window icon, as the platform loads it and the window and the tray icon take it.
struct RgbaImage {
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;
};

}  // namespace tavrin
