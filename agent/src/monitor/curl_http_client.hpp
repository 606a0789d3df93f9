#pragma once

#include <chrono>
#include <cstddef>
#include <memory>

#include "monitor/http_client.hpp"

namespace tavrin::monitor {

// How long requests may take. No request waits forever, yet a write whose body is on the wire
// is not given up early: the backend may store it and answer late, and a write given up on is
// sent again with the next flush.
struct CurlLimits {
    // A connection not made within this fails.
    std::chrono::seconds connect_timeout{30};
    // A read slower than 1 byte/s for this long fails.
    std::chrono::seconds low_speed_time{60};
    // A request (read or write, with the redirects it follows) not answered within this fails.
    // Above the 60 s to 100 s after which the usual gateways give up themselves (with a 504),
    // so their answer comes first; a read trickled just fast enough to pass the stall limit
    // holds the task's uploads back no longer than this.
    std::chrono::seconds ceiling{300};
    // Once `wind_down` is called, what all requests together still get.
    std::chrono::seconds stop_allowance{60};
    // Every answer the task reads is a small JSON array; a larger body fails.
    std::size_t max_body_bytes = 4 * 1024 * 1024;
};

// libcurl with one easy handle (so connections are reused): redirects followed within the
// request's own origin (at most 10; a write only where it keeps its method), the proxy from
// the environment, certificates verified, "Accept: */*" on every request. nullptr when the
// handle cannot be created.
std::unique_ptr<HttpClient> make_curl_http_client(CurlLimits limits = {});

}  // namespace tavrin::monitor
