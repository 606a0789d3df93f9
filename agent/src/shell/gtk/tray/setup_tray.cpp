/*
 * Builds the tray icon: a Show and Quit menu whose items carry their menu id as object data, the
 * default window icon written to a file, and the indicator created from the collected Parts. Every
 * item passes the Parts as callback data and reports its id to on_tray_menu_event with the app.
 */
#include "shell/gtk/tray/tray.hpp"
#include "shell/gtk/tray/tray_icon_parts.hpp"
#include "shell/tray/tray_events.hpp"

namespace tavrin {
namespace {

// The menu item's id travels with the item, so one handler serves both.
void on_item_activate(GtkMenuItem* item, gpointer data) {
    auto* parts = static_cast<TrayIcon::Parts*>(data);
    // An item without the id reports an empty string.
    const auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "tavrin-menu-id"));
    on_tray_menu_event(*parts->app, MenuEvent{id != nullptr ? id : ""});
}

GtkWidget* make_item(const char* id, const char* text, TrayIcon::Parts& parts) {
    GtkWidget* item = gtk_menu_item_new_with_label(text);
    // The id pointer is stored, not copied, so it must outlive the item, as the menu id constants
    // do.
    g_object_set_data(G_OBJECT(item), "tavrin-menu-id", const_cast<char*>(id));
    g_signal_connect(item, "activate", G_CALLBACK(on_item_activate), &parts);
    return item;
}

}  // namespace

Result<TrayIcon, shell::SetupError> setup_tray(
    AppControl& app, const std::optional<RgbaImage>& default_window_icon) {
    // Heap-allocated so the address the menu items hold stays put when the Parts move into the
    // TrayIcon.
    auto parts = std::make_unique<TrayIcon::Parts>(app);

    GtkWidget* quit = make_item(kQuitMenuId, "Quit", *parts);
    GtkWidget* show = make_item(kShowMenuId, "Show", *parts);
    // ref_sink takes the menu's floating reference, so the Parts hold it.
    parts->menu = GTK_WIDGET(g_object_ref_sink(gtk_menu_new()));
    gtk_menu_shell_append(GTK_MENU_SHELL(parts->menu), show);
    gtk_menu_shell_append(GTK_MENU_SHELL(parts->menu), quit);
    gtk_widget_show_all(parts->menu);

    if (!default_window_icon) {
        return Failure{
            shell::SetupError::fatal_failure("the application has no default window icon")};
    }
    auto icon_file = IconFile::write(*default_window_icon);
    if (!icon_file) {
        return fail(icon_file.error());
    }
    parts->icon_file.emplace(std::move(*icon_file));

    if (!parts->create_indicator()) {
        return fail("cannot create the tray icon");
    }
    parts->watch_registration();
    return TrayIcon(std::move(parts));
}

}  // namespace tavrin
