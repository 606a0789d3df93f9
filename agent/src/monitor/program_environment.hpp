#pragma once

#include "monitor/curl_http_client.hpp"
#include "monitor/monitor_loop.hpp"

namespace tavrin::monitor {

// The limits of the program's HTTP client.
CurlLimits program_http_limits();

// What the program's task runs with: the backend settings, the HTTP client with
// `program_http_limits`, a tick every 5 s, the platform's sampler and idle source, the system
// clock and standard output.
MonitorEnvironment program_environment();

}  // namespace tavrin::monitor
