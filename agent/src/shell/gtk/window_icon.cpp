/*
 * Picks one of the embedded square PNG icons and turns it into a tightly packed RGBA image of the
 * requested size. load_default_window_icon finds which sizes exist among the resources and lets
 * pick_icon_size choose one for the larger requested side. It then decodes that PNG through a
 * GdkPixbuf loader, forces an alpha channel and scales it. Last, it copies the rows out without
 * the pixbuf's row padding.
 */
#include "shell/gtk/window_icon.hpp"

#include <algorithm>
#include <string>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "shell/gtk/gobject_ptr.hpp"

namespace tavrin::shell {
namespace {

// The sizes looked up as "icon-<size>.png"; only those found among the resources take part in the
// choice.
constexpr int embedded_sizes[] = {16, 32, 128, 256};

GObjectPtr<GdkPixbuf> decode_png(std::span<const std::uint8_t> bytes) {
    GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("png", nullptr));
    if (!loader) {
        return nullptr;
    }
    const bool written = gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), nullptr);
    const bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr);
    GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
    // The loader owns its pixbuf and is released on return, so the result takes a reference of its
    // own; null when the write or the close failed.
    return GObjectPtr<GdkPixbuf>(pixbuf ? GDK_PIXBUF(g_object_ref(pixbuf)) : nullptr);
}

}  // namespace

int icon_size_from_metric(int metric) {
    return metric <= 0 ? 32 : metric;
}

// Example: sizes {16, 32, 128, 256} and wanted 48 give 128; wanted 300 finds none at least as
// large and falls back to 256; an empty span gives nullopt.
std::optional<int> pick_icon_size(std::span<const int> sizes, int wanted) {
    std::optional<int> larger;
    std::optional<int> largest;
    for (const int size : sizes) {
        if (size >= wanted && (!larger || size < *larger)) {
            larger = size;
        }
        if (!largest || size > *largest) {
            largest = size;
        }
    }
    return larger ? larger : largest;
}

std::optional<RgbaImage> load_default_window_icon(std::span<const assets::RawResource> resources,
                                                  int width, int height) {
    std::vector<int> available;
    for (const int size : embedded_sizes) {
        if (assets::find_resource(resources, "icon-" + std::to_string(size) + ".png")) {
            available.push_back(size);
        }
    }
    // The larger side decides, so a 20×40 request picks from 40 upward, which with all four images
    // present is 128.
    const auto size = pick_icon_size(available, std::max(width, height));
    // The size check comes after the pick, so a zero or negative dimension still gives nullopt;
    // *png below always exists because the size came from the available list.
    if (!size || width <= 0 || height <= 0) {
        return std::nullopt;
    }
    const auto png = assets::find_resource(resources, "icon-" + std::to_string(*size) + ".png");
    auto decoded = decode_png(*png);
    if (!decoded) {
        return std::nullopt;
    }
    // Adds an alpha channel when the PNG has none, with no colour made transparent, so every pixel
    // below is 4 bytes.
    GObjectPtr<GdkPixbuf> with_alpha(gdk_pixbuf_add_alpha(decoded.get(), FALSE, 0, 0, 0));
    GObjectPtr<GdkPixbuf> scaled(
        gdk_pixbuf_scale_simple(with_alpha.get(), width, height, GDK_INTERP_HYPER));
    if (!scaled) {
        return std::nullopt;
    }
    RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * height * 4);
    // Pixbuf rows may be padded past width*4 bytes, so each row is copied from its own stride
    // offset into the packed buffer.
    const int stride = gdk_pixbuf_get_rowstride(scaled.get());
    const guint8* data = gdk_pixbuf_read_pixels(scaled.get());
    for (int row = 0; row < height; ++row) {
        std::copy_n(data + static_cast<std::size_t>(row) * stride, width * 4,
                    image.pixels.begin() + static_cast<std::ptrdiff_t>(row) * width * 4);
    }
    return image;
}

}  // namespace tavrin::shell
