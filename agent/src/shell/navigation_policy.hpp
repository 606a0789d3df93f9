#pragma once

#include <string_view>

namespace tavrin::shell {

// Whether an address lies on the page's own origin (the embedded files).
bool is_on_page_origin(std::string_view url);

// The page never leaves its origin: only its own files, and object URLs it made itself
// (a download link), may be loaded into the view.
bool navigation_allowed(std::string_view url);

}  // namespace tavrin::shell
