#include "monitor/program_environment.hpp"

#include "config/backend_settings.hpp"

namespace tavrin::monitor {

CurlLimits program_http_limits() {
    return CurlLimits{};
}

MonitorEnvironment program_environment() {
    return MonitorEnvironment{
        backend_settings(),
        [] { return make_curl_http_client(program_http_limits()); },
        std::make_unique<SteadyTickTimer>(),
        make_foreground_sampler(),
        make_idle_source(),
        std::make_unique<SystemWallClock>(),
        std::make_shared<StdoutStatusSink>(),
    };
}

}  // namespace tavrin::monitor
