#pragma once

#include <chrono>
#include <memory>

#include "monitor/http_client.hpp"

namespace tavrin::monitor {

// Stall detection: no request has an overall time-out, but a connection that cannot be made
// within `connect_timeout`, or a transfer slower than 1 byte/s for `low_speed_time`, fails as a
// transport error instead of hanging the task forever.
struct CurlLimits {
    std::chrono::seconds connect_timeout{30};
    std::chrono::seconds low_speed_time{60};
};

// libcurl with one easy handle (so connections are reused): redirects followed (at most 10),
// the proxy from the environment, certificates verified, "Accept: */*" on every request.
// nullptr when the handle cannot be created.
std::unique_ptr<HttpClient> make_curl_http_client(CurlLimits limits = {});

}  // namespace tavrin::monitor
