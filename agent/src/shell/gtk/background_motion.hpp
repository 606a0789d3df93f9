#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace tavrin::shell {

// While `window` is not the active window (another window has the focus, or it is hidden in the
// tray) the page's custom property --window-motion is "paused"; otherwise it is unset. The page
// lets its decorative animations rest on it: nobody watches them then, and each of their frames
// is repainted. The window keeps the rule's state for as long as it lives.
void pause_motion_while_inactive(GtkWindow* window, WebKitWebView* view);

}  // namespace tavrin::shell
