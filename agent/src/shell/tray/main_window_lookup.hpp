#pragma once

#include <span>
#include <string>

#include "app_control/window_control.hpp"

namespace tavrin {

// A web view of the application, with the window that holds it.
struct WebViewEntry {
    std::string label;
    std::string window_label;
    WindowControl* window = nullptr;
};

// The window of the web view labelled "main", provided that every web view in that window bears
// the window's own label; otherwise nullptr.
WindowControl* get_main_window(std::span<const WebViewEntry> web_views);

}  // namespace tavrin
