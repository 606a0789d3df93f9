#pragma once

#include <optional>

namespace tavrin {

// The window operations that the tray, window-event and command handlers use.
// Each reports whether it succeeded; the handlers ignore failures.
class WindowControl {
  public:
    virtual ~WindowControl() = default;
    // Makes a hidden window visible in the state it had: a minimised window stays minimised.
    virtual bool show() = 0;
    // Hides the window (no taskbar entry); it stays alive with its page loaded.
    virtual bool hide() = 0;
    // Brings the window to the front only when it is visible, not minimised and not active.
    virtual bool focus() = 0;
    // Whether the window is minimised now; nullopt when that cannot be told.
    virtual std::optional<bool> is_minimized() = 0;
};

// The application-wide operations of the shell.
class AppControl {
  public:
    virtual ~AppControl() = default;
    // Posts an exit request to the event loop; the process ends there with `code`.
    virtual void request_exit(int code) = 0;
    // The window labelled "main" (get_main_window), or nullptr when there is none.
    virtual WindowControl* main_window() = 0;
};

}  // namespace tavrin
