/*
 * Decides whether a tray host is there to bring back a hidden window. It first asks the session
 * bus for a StatusNotifierWatcher and whether it reports a registered host; only when no watcher
 * answers does it look for an X11 system tray selection owner. Each bus call blocks for at most a
 * second and does not start a service.
 */
#include "shell/gtk/tray/tray_host.hpp"

#include <gdk/gdkx.h>
#include <gio/gio.h>

#include <memory>
#include <optional>
#include <string>

#include "shell/gtk/gobject_ptr.hpp"

namespace tavrin {
namespace {

constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr int kBusTimeoutMs = 1000;

struct VariantUnref {
    void operator()(GVariant* v) const { g_variant_unref(v); }
};
using VariantPtr = std::unique_ptr<GVariant, VariantUnref>;

// Returns null on error or timeout; the error itself is discarded.
VariantPtr call(GDBusConnection* bus, const char* name, const char* path, const char* iface,
                const char* method, GVariant* args) {
    return VariantPtr(g_dbus_connection_call_sync(bus, name, path, iface, method, args, nullptr,
                                                  G_DBUS_CALL_FLAGS_NO_AUTO_START, kBusTimeoutMs,
                                                  nullptr, nullptr));
}

// nullopt: no watcher on the bus. Otherwise whether it reports a registered host (a watcher that
// cannot say counts as having one: the indicator is then shown through it).
std::optional<bool> watcher_has_host() {
    shell::GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    if (!bus) {
        return std::nullopt;
    }
    VariantPtr has_owner =
        call(bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
             "NameHasOwner", g_variant_new("(s)", kWatcherName));
    gboolean owned = FALSE;
    // A failed NameHasOwner call counts as no watcher.
    if (!has_owner) {
        return std::nullopt;
    }
    g_variant_get(has_owner.get(), "(b)", &owned);
    if (!owned) {
        return std::nullopt;
    }
    VariantPtr reply =
        call(bus.get(), kWatcherName, "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties",
             "Get", g_variant_new("(ss)", kWatcherName, "IsStatusNotifierHostRegistered"));
    // The watcher exists but the property read failed; that counts as having a host.
    if (!reply) {
        return true;
    }
    GVariant* boxed = nullptr;
    g_variant_get(reply.get(), "(v)", &boxed);
    VariantPtr value(boxed);
    // A value that is not a boolean also counts as a host.
    if (!g_variant_is_of_type(value.get(), G_VARIANT_TYPE_BOOLEAN)) {
        return true;
    }
    return g_variant_get_boolean(value.get()) != FALSE;
}

bool xembed_tray_present() {
    GdkDisplay* display = gdk_display_get_default();
    // With no display or a display that is not X11, there is no XEmbed tray to find.
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) {
        return false;
    }
    Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
    // One manager selection per screen, e.g. screen 0 gives "_NET_SYSTEM_TRAY_S0"; any owner of it
    // means a tray is running.
    const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(xdisplay));
    const Atom atom = XInternAtom(xdisplay, selection.c_str(), False);
    return XGetSelectionOwner(xdisplay, atom) != None;
}

}  // namespace

// True whenever a watcher is on the bus, whether or not it reports a host.
bool status_notifier_watcher_present() {
    return watcher_has_host().has_value();
}

bool tray_host_present() {
    if (const auto has_host = watcher_has_host()) {
        return *has_host;
    }
    return xembed_tray_present();
}

}  // namespace tavrin
