/*
 * Writes the tray icon: the RGBA image is checked, stale icon folders are swept, a fresh private
 * folder is made, and the pixels are saved as PNG inside it. The IconFile is built before the
 * save, so a failed save still removes the folder.
 */
#include "shell/gtk/tray/icon_file.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <filesystem>
#include <utility>

#include "shell/gtk/gobject_ptr.hpp"

namespace tavrin {
namespace {

// Four bytes per pixel, e.g. a 16×16 image needs exactly 1024 bytes; any other length is rejected.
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
    const std::filesystem::path runtime_directory = g_get_user_runtime_dir();
    platform::sweep_stale_private_folders(runtime_directory, platform::tray_icon_folder_prefix);
    auto folder =
        platform::PrivateFolder::make(runtime_directory, platform::tray_icon_folder_prefix);
    if (!folder) {
        return fail("cannot create a directory for the tray icon: " + folder.error());
    }
    std::string path = (folder->path() / "tray-icon.png").string();
    IconFile file(std::move(folder).value(), path);  // from here on, cleaned up on every path

    // The pixbuf wraps the image's bytes without copying or freeing them, with alpha, 8-bit
    // channels and a row stride of width times four.
    shell::GObjectPtr<GdkPixbuf> pixbuf(
        gdk_pixbuf_new_from_data(image.pixels.data(), GDK_COLORSPACE_RGB, TRUE, 8, image.width,
                                 image.height, image.width * 4, nullptr, nullptr));
    GError* error = nullptr;
    if (!pixbuf || !gdk_pixbuf_save(pixbuf.get(), path.c_str(), "png", &error, nullptr)) {
        std::string message = "cannot write the tray icon: ";
        // A null pixbuf sets no GError, so that case reports "no image".
        message += error != nullptr ? error->message : "no image";
        g_clear_error(&error);
        return fail(message);
    }
    return file;
}

}  // namespace tavrin
