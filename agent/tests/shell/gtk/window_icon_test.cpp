/*
 * Tests the window icon's size choice and loading: a system metric becomes a wanted size, the
 * nearest shipped image is picked, and the default icon is decoded to RGBA of exactly the size
 * asked for.
 */
#include "shell/gtk/window_icon.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "shell/shell_resources.hpp"

namespace tavrin::shell {
namespace {

TEST(WindowIcon, MetricsOfZeroOrLessMean32) {
    const std::pair<int, int> cases[] = {{0, 32},  {-1, 32}, {-64, 32}, {1, 1},
                                         {32, 32}, {48, 48}, {256, 256}};
    for (const auto& [metric, size] : cases) {
        // Non-positive metrics mean 32; any positive metric is used unchanged, even 1.
        EXPECT_EQ(icon_size_from_metric(metric), size) << metric;
    }
}

TEST(WindowIcon, PicksTheSmallestImageAtLeastAsLargeElseTheLargest) {
    const std::vector<int> sizes{16, 32, 128, 256};
    // With no 64 image, 48 picks 128, the next size up; above 256 the largest is used.
    const std::pair<int, int> cases[] = {{1, 16},   {16, 16},   {17, 32},   {32, 32},
                                         {48, 128}, {128, 128}, {129, 256}, {512, 256}};
    for (const auto& [wanted, picked] : cases) {
        EXPECT_EQ(pick_icon_size(sizes, wanted), picked) << wanted;
    }
    // An empty list gives no size rather than a default.
    EXPECT_FALSE(pick_icon_size({}, 32).has_value());
}

TEST(WindowIcon, LoadsExactlyTheRequestedSizeAsOpaqueCornersFreeRgba) {
    for (const int size : {32, 48, 16}) {
        const auto icon = load_default_window_icon(shell_resources(), size, size);
        ASSERT_TRUE(icon.has_value()) << size;
        EXPECT_EQ(icon->width, size);
        EXPECT_EQ(icon->height, size);
        // Four bytes per pixel, so a 32 icon is 4096 bytes.
        ASSERT_EQ(icon->pixels.size(), static_cast<std::size_t>(size * size * 4));
        // The artwork has rounded corners: the top-left pixel is transparent, the centre not.
        EXPECT_EQ(icon->pixels[3], 0);
        // Byte offset of the middle pixel at row and column size/2; for 32 that is (16 * 32 + 16)
        // * 4 = 2112, and +3 is its alpha.
        const std::size_t centre = (static_cast<std::size_t>(size / 2) * size + size / 2) * 4;
        EXPECT_EQ(icon->pixels[centre + 3], 255);
    }
}

TEST(WindowIcon, NoImagesOrUndecodableImagesMeanNoIcon) {
    EXPECT_FALSE(load_default_window_icon({}, 32, 32).has_value());
    const std::uint8_t junk[] = {1, 2, 3};
    // A resource named like a real icon but holding bytes that are not an image.
    const assets::RawResource broken[] = {{"icon-32.png", junk}};
    EXPECT_FALSE(load_default_window_icon(broken, 32, 32).has_value());
}

}  // namespace
}  // namespace tavrin::shell
