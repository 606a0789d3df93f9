#include "shell/gtk/tray/icon_file.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib/gstdio.h>

#include <memory>
#include <utility>

#include "shell/gtk/gobject_ptr.hpp"

namespace tavrin {
namespace {

bool valid(const RgbaImage& image) {
    return image.width > 0 && image.height > 0 &&
           image.pixels.size() ==
               static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4;
}

}  // namespace

Result<IconFile> IconFile::write(const RgbaImage& image) {
    if (!valid(image)) {
        return fail("the tray icon image is malformed");
    }
    std::unique_ptr<gchar, decltype(&g_free)> directory(
        g_build_filename(g_get_user_runtime_dir(), "tavrin-agent-XXXXXX", nullptr), &g_free);
    if (g_mkdtemp_full(directory.get(), 0700) == nullptr) {
        return fail(std::string("cannot create a directory for the tray icon: ") +
                    g_strerror(errno));
    }
    std::string path = std::string(directory.get()) + "/tray-icon.png";
    IconFile file(directory.get(), path);  // from here on, cleaned up on every path

    shell::GObjectPtr<GdkPixbuf> pixbuf(
        gdk_pixbuf_new_from_data(image.pixels.data(), GDK_COLORSPACE_RGB, TRUE, 8, image.width,
                                 image.height, image.width * 4, nullptr, nullptr));
    GError* error = nullptr;
    if (!pixbuf || !gdk_pixbuf_save(pixbuf.get(), path.c_str(), "png", &error, nullptr)) {
        std::string message = "cannot write the tray icon: ";
        message += error != nullptr ? error->message : "no image";
        g_clear_error(&error);
        return fail(message);
    }
    return file;
}

IconFile::IconFile(IconFile&& other) noexcept
    : directory_(std::exchange(other.directory_, {})), path_(std::exchange(other.path_, {})) {}

IconFile::~IconFile() {
    if (!path_.empty()) {
        g_remove(path_.c_str());
    }
    if (!directory_.empty()) {
        g_rmdir(directory_.c_str());
    }
}

}  // namespace tavrin
