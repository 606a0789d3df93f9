#include "shell/gtk/tray/gtk_window_control.hpp"

#include <gdk/gdkx.h>

#include <utility>

#include "shell/gtk/tray/tray_host.hpp"

namespace tavrin {

GtkWindowControl::GtkWindowControl(GtkWindow* window, TrayHostProbe tray_host_present)
    : window_(GTK_WINDOW(g_object_ref(window))),
      tray_host_present_(tray_host_present ? std::move(tray_host_present)
                                           : TrayHostProbe(&tavrin::tray_host_present)) {
    state_handler_ =
        g_signal_connect(window_, "window-state-event", G_CALLBACK(on_window_state), this);
}

GtkWindowControl::~GtkWindowControl() {
    g_signal_handler_disconnect(window_, state_handler_);
    g_object_unref(window_);
}

void GtkWindowControl::on_user_minimize_change(std::function<void()> listener) {
    minimize_listener_ = std::move(listener);
}

gboolean GtkWindowControl::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    auto* self = static_cast<GtkWindowControl*>(data);
    if ((event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) != 0) {
        const bool iconified = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
        if (self->tracker_.iconified_changed(iconified) && self->minimize_listener_) {
            self->minimize_listener_();
        }
    }
    return FALSE;
}

bool GtkWindowControl::show() {
    if (!tracker_.hidden()) {
        return true;
    }
    // The initial state of the next mapping: iconic for a minimised window, so that only its
    // taskbar entry comes back; otherwise a plain window where it was before.
    if (tracker_.minimized()) {
        gtk_window_iconify(window_);
    } else {
        gtk_window_deiconify(window_);
    }
    if (position_before_hide_) {
        gtk_window_move(window_, position_before_hide_->first, position_before_hide_->second);
    }
    tracker_.shown_by_program();
    gtk_widget_show(GTK_WIDGET(window_));
    return true;
}

bool GtkWindowControl::hide() {
    if (tracker_.hidden()) {
        return true;
    }
    if (!tray_host_present_()) {
        // Nothing could bring a withdrawn window back: leave it as a taskbar entry instead.
        gtk_window_iconify(window_);
        return true;
    }
    if (gtk_widget_get_visible(GTK_WIDGET(window_))) {
        int x = 0;
        int y = 0;
        gtk_window_get_position(window_, &x, &y);
        position_before_hide_.emplace(x, y);
    }
    tracker_.hidden_by_program();
    gtk_widget_hide(GTK_WIDGET(window_));
    return true;
}

bool GtkWindowControl::focus() {
    if (tracker_.hidden() || !gtk_widget_get_visible(GTK_WIDGET(window_)) ||
        is_minimized().value_or(false) || gtk_window_is_active(window_)) {
        return true;
    }
    // Tray menus and commands reach us without an input event of our own; the window manager
    // wants a real timestamp to let the window come to the front.
    guint32 time = gtk_get_current_event_time();
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_));
    if (time == GDK_CURRENT_TIME && gdk_window != nullptr && GDK_IS_X11_WINDOW(gdk_window)) {
        time = gdk_x11_get_server_time(gdk_window);
    }
    gtk_window_present_with_time(window_, time);
    return true;
}

std::optional<bool> GtkWindowControl::is_minimized() {
    if (tracker_.hidden()) {
        return tracker_.minimized();
    }
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_));
    if (gdk_window == nullptr) {
        return std::nullopt;
    }
    return (gdk_window_get_state(gdk_window) & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

}  // namespace tavrin
