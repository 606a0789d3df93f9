#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>

#include "app_control/window_control.hpp"
#include "shell/tray/minimize_tracker.hpp"

namespace tavrin {

// WindowControl for a GTK top-level window.
//
// hide withdraws the window (no taskbar entry), remembering its place; show maps it again where
// it was and in the state it had, so a minimised window comes back as a minimised taskbar entry;
// focus presents the window only when it is visible, not minimised and not active. When no tray
// host could bring a hidden window back, hide minimises instead of withdrawing.
class GtkWindowControl final : public WindowControl {
  public:
    using TrayHostProbe = std::function<bool()>;

    // Keeps a reference to `window` for its own lifetime. `tray_host_present` is asked on every
    // hide; by default it looks for a StatusNotifier host or an XEmbed tray.
    explicit GtkWindowControl(GtkWindow* window, TrayHostProbe tray_host_present = {});
    ~GtkWindowControl() override;
    GtkWindowControl(const GtkWindowControl&) = delete;
    GtkWindowControl& operator=(const GtkWindowControl&) = delete;

    bool show() override;
    bool hide() override;
    bool focus() override;
    std::optional<bool> is_minimized() override;

    GtkWindow* window() const { return window_; }
    // Called when the user minimises or restores the window (not for the program's own changes).
    void on_user_minimize_change(std::function<void()> listener);

  private:
    static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self);

    GtkWindow* window_;
    TrayHostProbe tray_host_present_;
    MinimizeTracker tracker_;
    std::optional<std::pair<int, int>> position_before_hide_;
    std::function<void()> minimize_listener_;
    gulong state_handler_ = 0;
};

}  // namespace tavrin
