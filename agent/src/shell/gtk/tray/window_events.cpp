#include "shell/gtk/tray/gtk_window_control.hpp"
#include "shell/gtk/tray/tray.hpp"
#include "shell/tray/tray_events.hpp"

namespace tavrin {
namespace {

gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
    WindowEvent event(WindowEvent::Kind::CloseRequested);
    on_window_event(*static_cast<GtkWindowControl*>(data), event);
    return event.close_prevented() ? TRUE : FALSE;
}

}  // namespace

std::unique_ptr<GtkWindowControl> make_window_control(GtkWindow* window) {
    return std::make_unique<GtkWindowControl>(window);
}

void connect_window_events(GtkWindowControl& control) {
    g_signal_connect(control.window(), "delete-event", G_CALLBACK(on_delete_event), &control);
    // A minimise (or restore) reaches the handler as the resize it is on other systems.
    control.on_user_minimize_change([&control] {
        WindowEvent event(WindowEvent::Kind::Resized);
        on_window_event(control, event);
    });
}

}  // namespace tavrin
