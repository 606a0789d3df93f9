#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "config/backend_settings.hpp"
#include "monitor/clock.hpp"
#include "monitor/http_client.hpp"
#include "monitor/status_lines.hpp"
#include "platform/foreground_sampler.hpp"
#include "platform/idle_source.hpp"

namespace tavrin::monitor {

// Everything the task talks to; the program passes the real ones, tests pass fakes.
struct MonitorEnvironment {
    BackendSettings backend;
    // nullptr when the client cannot be created; the task then ends without a line.
    std::function<std::unique_ptr<HttpClient>()> make_http_client;
    std::unique_ptr<TickTimer> timer;
    std::unique_ptr<ForegroundSampler> sampler;
    std::unique_ptr<IdleSource> idle;
    std::unique_ptr<WallClock> clock;
    std::shared_ptr<StatusSink> status;
};

// The task body. The loop samples on every tick; the refresh and the uploads run beside it on
// a worker of the task. Ends at a loop head that finds `monitoring` false or `stop_requested`
// true (either may be checked only there), after at most the iteration in progress and the
// network work it asked for, which together get the HTTP client's stop allowance.
void monitor_loop(std::string employee_id, std::shared_ptr<const std::atomic<bool>> monitoring,
                  std::shared_ptr<const std::atomic<bool>> stop_requested, MonitorEnvironment env);

}  // namespace tavrin::monitor
