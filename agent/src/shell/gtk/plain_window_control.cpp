/*
 * Plain GTK operations on a window with no tray state: show and hide map and unmap it, and focus
 * presents it only when it is visible, not minimised and not already active.
 */
#include "shell/gtk/plain_window_control.hpp"

namespace tavrin::shell {

bool PlainWindowControl::show() {
    gtk_widget_show(GTK_WIDGET(window_));
    return true;
}

bool PlainWindowControl::hide() {
    gtk_widget_hide(GTK_WIDGET(window_));
    return true;
}

bool PlainWindowControl::focus() {
    const auto minimized = is_minimized();
    // An unknown minimised state, with no GDK window yet, does not block focus; false means
    // nothing was done.
    if (!gtk_widget_get_visible(GTK_WIDGET(window_)) || minimized.value_or(false) ||
        gtk_window_is_active(window_)) {
        return false;
    }
    gtk_window_present(window_);
    return true;
}

std::optional<bool> PlainWindowControl::is_minimized() {
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_));
    if (!gdk_window) {
        return std::nullopt;
    }
    return (gdk_window_get_state(gdk_window) & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

}  // namespace tavrin::shell
