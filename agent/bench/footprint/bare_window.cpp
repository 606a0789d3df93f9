// The yardstick of the footprint benchmark: a bare GTK 3 + WebKitGTK window of the agent's size
// showing a static page, with WebKit's default settings. Closing it hides it, as the agent's
// window hides in the tray; SIGTERM ends it.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {

constexpr const char* static_page = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>Bare window</title></head>
<body style="font-family: sans-serif; margin: 24px">
<h1>Bare window</h1><p>A static page for comparison.</p>
<label>E-mail <input type="email"></label>
</body></html>)";

gboolean hide_instead_of_closing(GtkWidget* window, GdkEvent*, gpointer) {
    gtk_widget_hide(window);
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Bare window");
    GtkWidget* view = webkit_web_view_new();
    gtk_widget_set_size_request(view, 660, 560);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "delete-event", G_CALLBACK(hide_instead_of_closing), nullptr);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), static_page, "about:blank");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
