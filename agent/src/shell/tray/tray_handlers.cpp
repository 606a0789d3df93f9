#include <string_view>

#include "shell/tray/tray_events.hpp"

namespace tavrin {
namespace {

// Show, then focus; both results are ignored. A minimised window is never restored here: it
// comes back as a minimised taskbar entry, which focus leaves alone.
void bring_back_main_window(AppControl& app) {
    WindowControl* window = app.main_window();
    if (window == nullptr) {
        return;
    }
    (void)window->show();
    (void)window->focus();
}

}  // namespace

void on_tray_menu_event(AppControl& app, const MenuEvent& event) {
    if (event.id == std::string_view(kQuitMenuId)) {
        app.request_exit(0);
    } else if (event.id == std::string_view(kShowMenuId)) {
        bring_back_main_window(app);
    }
}

void on_tray_icon_event(AppControl& app, const TrayIconEvent& event) {
    if (event.kind == TrayIconEvent::Kind::Click && event.button == MouseButton::Left &&
        event.state == ButtonState::Up) {
        bring_back_main_window(app);
    }
}

void on_window_event(WindowControl& window, WindowEvent& event) {
    switch (event.kind()) {
        case WindowEvent::Kind::CloseRequested:
            (void)window.hide();
            event.prevent_close();  // also when hiding failed: the window must stay alive
            break;
        case WindowEvent::Kind::Resized:
            // Minimising arrives as a resize; an unanswerable question counts as "not minimised".
            if (window.is_minimized().value_or(false)) {
                (void)window.hide();
            }
            break;
        default:
            break;
    }
}

}  // namespace tavrin
