#pragma once

#include "monitor/http_client.hpp"

namespace tavrin::monitor {

// Whether a write goes on to the address a redirect names: only where it keeps its method and
// body (307 and 308; 301 and 302 for any method but POST). A redirect that would turn it into a
// GET (303; 301 and 302 for a POST) is its final answer, since nothing was stored: a sign-in
// portal answers every write so.
bool write_follows_redirect(HttpMethod method, long status);

}  // namespace tavrin::monitor
