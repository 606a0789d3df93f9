/*
 * Opens URLs and reveals files through GIO. reveal_in_folder checks the path and then asks the
 * session bus's FileManager1 service, without waiting, to show the file. The folder URI travels as
 * the callback's data. If that call fails, or no bus can be reached, the folder is opened with its
 * default handler instead.
 */
#include "shell/gtk/gio_opener.hpp"

#include <gio/gio.h>

#include <memory>
#include <string>

#include "shell/callback_guard.hpp"
#include "shell/gtk/gobject_ptr.hpp"

namespace tavrin::shell {
namespace {

Result<void> launch_default(const char* uri) {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri, nullptr, &error)) {
        // A failure that leaves no GError still gets a message.
        std::string message = error ? error->message : "cannot open";
        g_clear_error(&error);
        return fail(message);
    }
    return {};
}

void on_show_items_done(GObject* source, GAsyncResult* result, gpointer data) {
    // Takes ownership of the URI handed over by reveal_in_folder, so it is freed on every path.
    std::unique_ptr<char, decltype(&g_free)> folder_uri(static_cast<char*>(data), g_free);
    guard_callback([&] {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        if (reply) {
            g_variant_unref(reply);
            return;
        }
        g_clear_error(&error);
        (void)launch_default(folder_uri.get());
    });
}

}  // namespace

Result<void> GioOpener::open_url(const std::string& url) {
    return launch_default(url.c_str());
}

Result<void> GioOpener::reveal_in_folder(const std::string& path) {
    if (!g_path_is_absolute(path.c_str())) {
        return fail("path must be absolute: " + path);
    }
    GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
    if (!g_file_query_exists(file.get(), nullptr)) {
        return fail("path does not exist: " + path);
    }
    GObjectPtr<GFile> parent(g_file_get_parent(file.get()));
    // A path with no parent, such as the root, is opened itself.
    char* folder_uri = g_file_get_uri(parent ? parent.get() : file.get());
    std::unique_ptr<char, decltype(&g_free)> file_uri(g_file_get_uri(file.get()), g_free);

    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) {
        auto opened = launch_default(folder_uri);
        g_free(folder_uri);
        return opened;
    }
    const char* uris[] = {file_uri.get(), nullptr};
    // Returns at once; success here only means the request was sent, with a 5000 ms timeout.
    g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                           "org.freedesktop.FileManager1", "ShowItems",
                           g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000,
                           nullptr, on_show_items_done, folder_uri);
    g_object_unref(bus);
    return {};
}

}  // namespace tavrin::shell
