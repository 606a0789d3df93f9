#include "monitor/start_monitor.hpp"

#include "monitor/monitor_loop.hpp"
#include "monitor/program_environment.hpp"
#include "monitor/task_thread.hpp"

namespace tavrin {

void start_monitor(std::string employee_id, std::shared_ptr<const std::atomic<bool>> monitoring,
                   std::shared_ptr<const std::atomic<bool>> stop_requested) {
    monitor::run_detached([employee_id = std::move(employee_id), monitoring = std::move(monitoring),
                           stop_requested = std::move(stop_requested)]() mutable {
        monitor::monitor_loop(std::move(employee_id), std::move(monitoring),
                              std::move(stop_requested), monitor::program_environment());
    });
}

}  // namespace tavrin
