/*
 * Defines start_monitor to ignore its ID and both flags and return at once.
 */
#include "monitor/start_monitor.hpp"

namespace tavrin {

void start_monitor(std::string, std::shared_ptr<const std::atomic<bool>>,
                   std::shared_ptr<const std::atomic<bool>>) {}

}  // namespace tavrin
