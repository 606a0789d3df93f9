/*
 * Finds the window holding the web view labelled "main". It returns that window only when no other
 * web view sits in it under a label different from the main view's window_label; otherwise, or
 * when there is no main view or it has no window, it returns nullptr.
 */
#include "shell/tray/main_window_lookup.hpp"

#include <algorithm>

namespace tavrin {

WindowControl* get_main_window(std::span<const WebViewEntry> web_views) {
    const auto main_view =
        std::find_if(web_views.begin(), web_views.end(),
                     [](const WebViewEntry& view) { return view.label == "main"; });
    if (main_view == web_views.end() || main_view->window == nullptr) {
        return nullptr;
    }
    const bool window_holds_only_its_own_view =
        std::all_of(web_views.begin(), web_views.end(), [&](const WebViewEntry& view) {
            // Views in other windows pass. Views in the main window pass only if their label
            // equals the main view's window_label.
            return view.window != main_view->window || view.label == main_view->window_label;
        });
    return window_holds_only_its_own_view ? main_view->window : nullptr;
}

}  // namespace tavrin
