#include "shell/gtk/tray/tray_icon.hpp"

#include <string>

#include "shell/gtk/tray/tray_host.hpp"
#include "shell/gtk/tray/tray_icon_parts.hpp"

namespace tavrin {
namespace {

constexpr const char* kIndicatorId = "tavrin-agent";
constexpr guint kRegistrationCheckMs = 1500;
constexpr int kMaxRegistrationAttempts = 5;

void on_connection_changed(AppIndicator*, gboolean connected, gpointer data) {
    static_cast<TrayIcon::Parts*>(data)->registered = connected != FALSE;
}

// The indicator library watches for the StatusNotifier watcher and fetches its own bus
// connection at the same time; when the watcher's appearance comes first it never registers
// the item (and keeps a reference to itself, so its object paths stay taken). A fresh indicator
// under a new identifier, created once the connection exists, registers.
gboolean check_registration(gpointer data) {
    auto* parts = static_cast<TrayIcon::Parts*>(data);
    if (parts->registered || !status_notifier_watcher_present() ||
        ++parts->registration_attempts > kMaxRegistrationAttempts) {
        parts->registration_check = 0;
        return G_SOURCE_REMOVE;
    }
    parts->drop_indicator();
    if (!parts->create_indicator()) {
        parts->registration_check = 0;
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

}  // namespace

bool TrayIcon::Parts::create_indicator() {
    // The icon is given by its file path. No tooltip or title of our own (the indicator library
    // still reports the program's name as the title).
    const std::string id = registration_attempts == 0 ? std::string(kIndicatorId)
                                                      : kIndicatorId + std::string("-") +
                                                            std::to_string(registration_attempts);
    indicator = app_indicator_new(id.c_str(), icon_file->path().c_str(),
                                  APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
    if (indicator == nullptr) {
        return false;
    }
    g_signal_connect(indicator, APP_INDICATOR_SIGNAL_CONNECTION_CHANGED,
                     G_CALLBACK(on_connection_changed), this);
    app_indicator_set_menu(indicator, GTK_MENU(menu));
    app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
    return true;
}

void TrayIcon::Parts::drop_indicator() {
    if (indicator == nullptr) {
        return;
    }
    g_signal_handlers_disconnect_by_data(indicator, this);
    // Passive first, so that the tray drops the item even if something still holds a reference.
    app_indicator_set_status(indicator, APP_INDICATOR_STATUS_PASSIVE);
    g_object_unref(indicator);
    indicator = nullptr;
    registered = false;
}

void TrayIcon::Parts::watch_registration() {
    registration_check = g_timeout_add(kRegistrationCheckMs, check_registration, this);
}

TrayIcon::Parts::~Parts() {
    if (registration_check != 0) {
        g_source_remove(registration_check);
    }
    drop_indicator();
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
