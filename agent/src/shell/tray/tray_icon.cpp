#include "shell/tray/tray_icon.hpp"

#include "shell/tray/tray_icon_parts.hpp"

namespace tavrin {

TrayIcon::Parts::~Parts() {
    if (indicator != nullptr) {
        // Passive first so that the tray drops the item even if a host still holds a reference.
        app_indicator_set_status(indicator, APP_INDICATOR_STATUS_PASSIVE);
        g_object_unref(indicator);
    }
    if (menu != nullptr) {
        gtk_widget_destroy(menu);
        g_object_unref(menu);
    }
}

TrayIcon::TrayIcon(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}
TrayIcon::TrayIcon(TrayIcon&&) noexcept = default;
TrayIcon& TrayIcon::operator=(TrayIcon&&) noexcept = default;
TrayIcon::~TrayIcon() = default;

}  // namespace tavrin
