#pragma once

#include <webkit2/webkit2.h>

#include "shell/staging_folders.hpp"

namespace tavrin::shell {

// Takes every download of the web context over from the web engine's defaults (the page offers
// a document as a download when the agent could not save it). The file goes to the folder a
// saved document goes to, under the page's name with control characters removed, sanitised and
// checked like a saved document's name; a refused name cancels the download. The engine writes
// into a private staging folder (one of `staging`), and the finished file is moved in under a
// free name: an existing entry, a link included, is never followed or replaced. The page hears
// how each download ended: the window event "tavrin-download-finished" (its detail's `fileName`
// is the name the file got) once the file is in place, "tavrin-download-failed" otherwise.
// Staging folders that earlier runs left behind in the download folder are swept away first.
void handle_downloads(WebKitWebContext* web_context, StagingFolders& staging);

}  // namespace tavrin::shell
