#pragma once

#include <webkit2/webkit2.h>

namespace tavrin::shell {

// Takes every download of the web context over from the web engine's defaults (the page offers
// a document as a download when the agent could not save it). The file goes to the folder a
// saved document goes to, under the page's name with control characters removed, sanitised and
// checked like a saved document's name; a refused name cancels the download, and a cancelled or
// failed download is announced to the page as the window event "tavrin-download-failed". The engine
// writes into a private staging folder, and the finished file is moved in under a free name: an
// existing entry, a link included, is never followed or replaced.
void handle_downloads(WebKitWebContext* web_context);

}  // namespace tavrin::shell
