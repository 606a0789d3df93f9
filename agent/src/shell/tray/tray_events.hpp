#pragma once

#include <string>

#include "app_control/window_control.hpp"

namespace tavrin {

// A click on an item of the tray menu.
struct MenuEvent {
    std::string id;
};

enum class MouseButton { Left, Right, Middle };
enum class ButtonState { Down, Up };

// A mouse event on the tray icon. `button` and `state` mean something only for the kinds that
// name them: Click has both, DoubleClick only a button.
struct TrayIconEvent {
    enum class Kind { Click, DoubleClick, Enter, Move, Leave };
    Kind kind = Kind::Move;
    MouseButton button = MouseButton::Left;
    ButtonState state = ButtonState::Up;
};

// An event of a window. Only a resize and a close request matter to the program; a close
// request can be refused.
class WindowEvent {
  public:
    enum class Kind {
        Resized,
        Moved,
        CloseRequested,
        Destroyed,
        Focused,
        ScaleFactorChanged,
        DragDrop,
        ThemeChanged
    };
    explicit WindowEvent(Kind kind) : kind_(kind) {}
    Kind kind() const { return kind_; }
    void prevent_close() { close_prevented_ = true; }
    bool close_prevented() const { return close_prevented_; }

  private:
    Kind kind_;
    bool close_prevented_ = false;
};

// Menu ids of the tray menu.
inline constexpr const char* kShowMenuId = "show";
inline constexpr const char* kQuitMenuId = "quit";

// "quit" ends the program with code 0; "show" brings back the main window; any other id: nothing.
void on_tray_menu_event(AppControl& app, const MenuEvent& event);

// A left-button release brings back the main window; every other event does nothing.
void on_tray_icon_event(AppControl& app, const TrayIconEvent& event);

// Close request: hide, then refuse the close. Resize while minimised: hide. Else nothing.
void on_window_event(WindowControl& window, WindowEvent& event);

}  // namespace tavrin
