#pragma once

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <optional>

#include "app_control/window_control.hpp"
#include "shell/gtk/tray/icon_file.hpp"
#include "shell/gtk/tray/tray_icon.hpp"

namespace tavrin {

// What a TrayIcon owns. Destruction goes in reverse order: the indicator first, then the menu it
// shows, then the image file it points at.
struct TrayIcon::Parts {
    explicit Parts(AppControl& app) : app(&app) {}
    ~Parts();
    Parts(const Parts&) = delete;
    Parts& operator=(const Parts&) = delete;

    // Creates the indicator for `menu` and `icon_file` and makes it visible. False on failure.
    bool create_indicator();
    void drop_indicator();
    // Checks, while the indicator library settles, that a StatusNotifier watcher took the item.
    void watch_registration();

    AppControl* app;
    std::optional<IconFile> icon_file;
    GtkWidget* menu = nullptr;  // our own reference (sunk)
    AppIndicator* indicator = nullptr;
    bool registered = false;       // a StatusNotifier watcher took the item
    guint registration_check = 0;  // timeout source, 0 when none
    int registration_attempts = 0;
};

}  // namespace tavrin
