// A bare window with the agent's tray icon and close/minimise behaviour, without the web view:
// lets the window-manager tests run against the tray code alone.
//   tray_test_window [--no-icon]
#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <optional>

#include "shell/failure_report.hpp"
#include "shell/gtk/tray/gtk_window_control.hpp"
#include "shell/gtk/tray/tray.hpp"

namespace {

// Minimal AppControl for the tray code: it stores the requested exit code and returns the single
// window control it was built with.
class TestApp : public tavrin::AppControl {
  public:
    explicit TestApp(tavrin::WindowControl& window) : window_(window) {}
    void request_exit(int code) override {
        exit_code_ = code;
        // Quitting from an idle callback lets the current handler return before the main loop
        // stops. main then returns the stored code.
        g_idle_add(
            [](gpointer) -> gboolean {
                gtk_main_quit();
                return G_SOURCE_REMOVE;
            },
            nullptr);
    }
    tavrin::WindowControl* main_window() override { return &window_; }
    int exit_code() const { return exit_code_; }

  private:
    tavrin::WindowControl& window_;
    int exit_code_ = 0;
};

// Builds a 32x32 RGBA icon of 8-pixel squares, appended row by row at four bytes per pixel, for
// 4096 bytes in all.
tavrin::RgbaImage checkerboard_icon() {
    tavrin::RgbaImage image{{}, 32, 32};
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const bool dark = ((x / 8) + (y / 8)) % 2 == 0;
            image.pixels.insert(image.pixels.end(),
                                {static_cast<std::uint8_t>(dark ? 2 : 240),
                                 static_cast<std::uint8_t>(dark ? 132 : 240),
                                 static_cast<std::uint8_t>(dark ? 199 : 240), 255});
        }
    }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    // The flag is read before gtk_init, which may strip GTK's own options from argv.
    const bool with_icon = !(argc > 1 && std::strcmp(argv[1], "--no-icon") == 0);
    gtk_init(&argc, &argv);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Tray Test Window");
    gtk_window_set_default_size(GTK_WINDOW(window), 660, 560);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_container_add(GTK_CONTAINER(window), gtk_label_new("tray test"));

    // connect_window_events installs the close and minimise handling on the control, and TestApp
    // keeps a reference to it, so the control must outlive app.
    auto control = tavrin::make_window_control(GTK_WINDOW(window));
    tavrin::connect_window_events(*control);
    TestApp app(*control);
    gtk_widget_show_all(window);

    auto tray = tavrin::setup_tray(
        app, with_icon ? std::optional<tavrin::RgbaImage>(checkerboard_icon()) : std::nullopt);
    if (!tray) {
        tavrin::shell::fail_setup(tray.error());
    }
    // The ready line is flushed so that a test reading standard output sees it before gtk_main
    // blocks.
    std::printf("ready\n");
    std::fflush(stdout);
    gtk_main();
    return app.exit_code();
}
