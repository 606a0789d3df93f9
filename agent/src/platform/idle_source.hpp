#pragma once

#include <cstdint>
#include <memory>
#include <optional>

namespace tavrin {

// The system's last-input time and its current tick count, both in 32-bit milliseconds.
struct InputTicks {
    std::uint32_t last_input_tick;
    std::uint32_t tick_count;
};

class IdleSource {
  public:
    virtual ~IdleSource() = default;
    // nullopt when the last-input time cannot be read.
    virtual std::optional<InputTicks> read() = 0;
};

std::unique_ptr<IdleSource> make_idle_source();

}  // namespace tavrin
