#pragma once

#include <gtk/gtk.h>

#include "app_control/window_control.hpp"

namespace tavrin::shell {

// Plain GTK window operations; the tray's window behaviour replaces them when it is built in.
class PlainWindowControl final : public WindowControl {
  public:
    explicit PlainWindowControl(GtkWindow* window) : window_(window) {}
    bool show() override;
    bool hide() override;
    bool focus() override;
    std::optional<bool> is_minimized() override;

  private:
    GtkWindow* window_;
};

}  // namespace tavrin::shell
