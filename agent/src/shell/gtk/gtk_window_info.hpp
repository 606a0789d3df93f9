#pragma once

#include <gtk/gtk.h>

#include "shell/shell_commands.hpp"

namespace tavrin::shell {

// The window facility's read-only answers for a GTK window holding the page view.
class GtkWindowInfo final : public WindowInfo {
  public:
    GtkWindowInfo(GtkWindow* window, GtkWidget* content) : window_(window), content_(content) {}

    std::string title() override;
    bool is_visible() override;
    bool is_focused() override;
    bool is_minimized() override;
    bool is_maximized() override;
    bool is_resizable() override;
    bool is_decorated() override;
    std::pair<int, int> inner_size() override;
    double scale_factor() override;
    void toggle_maximize() override;

  private:
    GtkWindow* window_;
    GtkWidget* content_;
};

}  // namespace tavrin::shell
