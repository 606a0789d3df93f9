#pragma once

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <optional>

#include "shell/tray/icon_file.hpp"
#include "shell/tray/tray_icon.hpp"
#include "shell/window_control.hpp"

namespace tavrin {

// What a TrayIcon owns. Members go in reverse order: the indicator first, then the menu it
// shows, then the image file it points at.
struct TrayIcon::Parts {
    explicit Parts(AppControl& app) : app(&app) {}
    ~Parts();
    Parts(const Parts&) = delete;
    Parts& operator=(const Parts&) = delete;

    AppControl* app;
    std::optional<IconFile> icon_file;
    GtkWidget* menu = nullptr;  // our own reference (sunk)
    AppIndicator* indicator = nullptr;
};

}  // namespace tavrin
