#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace tavrin::shell {

// The page's alert, confirm and prompt dialogs, shown by the shell as modal dialogs of `window`
// under its own title (the web engine's own dialogs would be titled after the page's address).
void show_script_dialogs_as_window(GtkWindow* window, WebKitWebView* view);

}  // namespace tavrin::shell
