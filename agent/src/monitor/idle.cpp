#include "monitor/idle.hpp"

namespace tavrin::monitor {

bool is_idle(const std::optional<InputTicks>& ticks) {
    if (!ticks) {
        return false;
    }
    const std::uint32_t idle_ms =
        ticks->tick_count < ticks->last_input_tick ? 0 : ticks->tick_count - ticks->last_input_tick;
    return idle_ms > kIdleThresholdMs;
}

}  // namespace tavrin::monitor
