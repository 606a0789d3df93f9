#pragma once

#include "monitor/http_client.hpp"

namespace tavrin::monitor {

// Whether a request goes on to the address a redirect names (within its own origin; the
// client checks that). A read follows every redirect to a new address (301, 302, 303, 307,
// 308). A write only where it keeps its method and body (307 and 308; 301 and 302 for any
// method but POST). A redirect that would turn a write into a GET (303; 301 and 302 for a POST)
// is its final answer, since nothing was stored: a sign-in portal answers every write so.
bool follows_redirect(HttpMethod method, long status);

}  // namespace tavrin::monitor
