#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

namespace tavrin::backend {

// The time the server writes into created_at and timestamp columns. Normally the system clock;
// tests may set it to a fixed instant, or to an instant from which it runs on.
class ServerClock {
  public:
    std::int64_t now_micros() const;

    // Sets the clock to `micros`; frozen keeps it there, otherwise it advances in real time.
    void set(std::int64_t micros, bool frozen);
    void reset();

    static std::int64_t system_micros();

  private:
    mutable std::mutex mutex_;
    std::optional<std::int64_t> offset_;  // added to the system clock
    std::optional<std::int64_t> fixed_;
};

}  // namespace tavrin::backend
