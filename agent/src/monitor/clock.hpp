#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

namespace tavrin::monitor {

// Paces the loop: a tick every period, the first at once; ticks missed while the task was
// busy come one after another without waiting until the schedule has caught up.
class TickTimer {
  public:
    virtual ~TickTimer() = default;
    virtual void wait_next_tick() = 0;
};

// The monotonic time the tick timer runs on.
class MonotonicClock {
  public:
    virtual ~MonotonicClock() = default;
    virtual std::chrono::steady_clock::time_point now() = 0;
    virtual void sleep_until(std::chrono::steady_clock::time_point when) = 0;
};

class SteadyMonotonicClock : public MonotonicClock {
  public:
    std::chrono::steady_clock::time_point now() override;
    void sleep_until(std::chrono::steady_clock::time_point when) override;
};

class SteadyTickTimer : public TickTimer {
  public:
    explicit SteadyTickTimer(
        std::unique_ptr<MonotonicClock> clock = std::make_unique<SteadyMonotonicClock>(),
        std::chrono::steady_clock::duration period = std::chrono::seconds(5));
    void wait_next_tick() override;
    std::chrono::steady_clock::duration period() const { return period_; }

  private:
    std::unique_ptr<MonotonicClock> clock_;
    std::chrono::steady_clock::duration period_;
    bool started_ = false;
    std::chrono::steady_clock::time_point next_due_;
};

// The calendar clock, for the date of the daily summaries.
class WallClock {
  public:
    virtual ~WallClock() = default;
    // Whole seconds since the Unix epoch (negative before it).
    virtual std::int64_t unix_seconds() = 0;
};

class SystemWallClock : public WallClock {
  public:
    std::int64_t unix_seconds() override;
};

}  // namespace tavrin::monitor
