/*
 * Answers window queries for a GTK window from live toolkit state: flags come from the GtkWindow
 * and its GDK window, while size and scale come from the content widget rather than the frame;
 * nothing is cached.
 */
#include "shell/gtk/gtk_window_info.hpp"

namespace tavrin::shell {

std::string GtkWindowInfo::title() {
    const char* title = gtk_window_get_title(window_);
    return title ? title : "";
}

bool GtkWindowInfo::is_visible() {
    return gtk_widget_get_visible(GTK_WIDGET(window_));
}

bool GtkWindowInfo::is_focused() {
    return gtk_window_is_active(window_);
}

bool GtkWindowInfo::is_minimized() {
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_));
    // Before the window is realized there is no GDK window, so it reads as not minimised.
    return gdk_window && (gdk_window_get_state(gdk_window) & GDK_WINDOW_STATE_ICONIFIED);
}

bool GtkWindowInfo::is_maximized() {
    return gtk_window_is_maximized(window_);
}

bool GtkWindowInfo::is_resizable() {
    return gtk_window_get_resizable(window_);
}

bool GtkWindowInfo::is_decorated() {
    return gtk_window_get_decorated(window_);
}

// Allocated sizes are logical; multiplying by the integer scale factor gives device pixels, e.g.
// an 800×600 allocation at scale 2 gives {1600, 1200}.
std::pair<int, int> GtkWindowInfo::inner_size() {
    const int scale = gtk_widget_get_scale_factor(content_);
    return {gtk_widget_get_allocated_width(content_) * scale,
            gtk_widget_get_allocated_height(content_) * scale};
}

double GtkWindowInfo::scale_factor() {
    return gtk_widget_get_scale_factor(content_);
}

void GtkWindowInfo::toggle_maximize() {
    if (gtk_window_is_maximized(window_)) {
        gtk_window_unmaximize(window_);
    } else {
        gtk_window_maximize(window_);
    }
}

}  // namespace tavrin::shell
