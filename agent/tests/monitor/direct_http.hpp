#pragma once

#include <cstdlib>

#include "monitor/http_init.hpp"

namespace tavrin::monitor::testing {

// The HTTP client's tests talk to servers on this machine: proxies named in the environment
// would be asked instead, so they are dropped before the client is set up.
inline void init_http_without_proxies() {
    for (const char* name :
         {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
        unsetenv(name);
    }
    init_http_once();
}

}  // namespace tavrin::monitor::testing
