#include "monitor/start_monitor.hpp"

#include <csignal>
#include <thread>

#include "config/backend_settings.hpp"
#include "monitor/curl_http_client.hpp"
#include "monitor/monitor_loop.hpp"
#include "monitor/task_thread.hpp"

namespace tavrin {

void start_monitor(std::string employee_id, std::shared_ptr<const std::atomic<bool>> monitoring,
                   std::shared_ptr<const std::atomic<bool>> stop_requested) {
    monitor::run_detached([employee_id = std::move(employee_id), monitoring = std::move(monitoring),
                           stop_requested = std::move(stop_requested)]() mutable {
        monitor::MonitorEnvironment env{
            backend_settings(),
            [] { return monitor::make_curl_http_client(); },
            std::make_unique<monitor::SteadyTickTimer>(),
            make_foreground_sampler(),
            make_idle_source(),
            std::make_unique<monitor::SystemWallClock>(),
            std::make_shared<monitor::StdoutStatusSink>(),
        };
        monitor::monitor_loop(std::move(employee_id), std::move(monitoring),
                              std::move(stop_requested), std::move(env));
    });
}

}  // namespace tavrin
