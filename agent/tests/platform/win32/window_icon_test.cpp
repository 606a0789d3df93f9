// This test program carries the application's resources, so its own icon group is the one read.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "platform/win32/default_window_icon.hpp"

namespace tavrin::platform::win32 {
namespace {

// The RGBA pixels of one bitmap icon resource (BGRA rows stored bottom-up after the header).
std::vector<std::uint8_t> icon_resource_rgba(int id, int edge) {
    HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(3));
    if (resource == nullptr) {
        return {};
    }
    const auto* data =
        static_cast<const std::uint8_t*>(LockResource(LoadResource(nullptr, resource)));
    const std::uint8_t* pixels = data + 40;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(edge) * edge * 4);
    for (int y = 0; y < edge; ++y) {
        const std::uint8_t* row = pixels + static_cast<std::size_t>(edge - 1 - y) * edge * 4;
        for (int x = 0; x < edge; ++x) {
            std::uint8_t* out = &rgba[(static_cast<std::size_t>(y) * edge + x) * 4];
            out[0] = row[x * 4 + 2];
            out[1] = row[x * 4 + 1];
            out[2] = row[x * 4 + 0];
            out[3] = row[x * 4 + 3];
        }
    }
    return rgba;
}

TEST(DefaultWindowIcon, IsTheApplicationIconAtTheSystemLargeIconSize) {
    const int edge = icon_edge_or_default(GetSystemMetrics(SM_CXICON));

    const auto icon = load_default_window_icon();

    ASSERT_TRUE(icon.has_value());
    EXPECT_EQ(icon->width, edge);
    EXPECT_EQ(icon->height, icon_edge_or_default(GetSystemMetrics(SM_CYICON)));
    ASSERT_EQ(icon->pixels.size(), static_cast<std::size_t>(edge) * edge * 4);
    if (edge == 32) {
        // An exact size match is taken as it is: the pixels are the 32-pixel icon's, top row
        // first, with its transparency.
        EXPECT_EQ(icon->pixels, icon_resource_rgba(2, 32));
    }
}

}  // namespace
}  // namespace tavrin::platform::win32
