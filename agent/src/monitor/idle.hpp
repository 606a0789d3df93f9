#pragma once

#include <cstdint>
#include <optional>

#include "platform/idle_source.hpp"

namespace tavrin::monitor {

// More than this many milliseconds without input (so 301,000 or more) is idle.
inline constexpr std::uint32_t kIdleThresholdMs = 300'999;

// Idle time is the tick count minus the last-input tick in 32-bit arithmetic, or 0 when the
// tick count is the smaller one (after it wraps). A failed query counts as not idle: reading
// it as "no input since boot" would count every tick as idle once the system is up 301 s.
bool is_idle(const std::optional<InputTicks>& ticks);

}  // namespace tavrin::monitor
