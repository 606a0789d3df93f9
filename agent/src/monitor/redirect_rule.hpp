#pragma once

#include <optional>

#include "monitor/http_client.hpp"

namespace tavrin::monitor {

// The method a request takes to the address a redirect names; nullopt when `status` is not a
// redirect to follow. 303 always turns into a GET; 307 and 308 keep the method and the body;
// 301 and 302 turn a POST into a GET, as browsers do, and keep any other method.
std::optional<HttpMethod> method_after_redirect(HttpMethod method, long status);

}  // namespace tavrin::monitor
