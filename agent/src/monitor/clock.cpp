#include "monitor/clock.hpp"

#include <thread>

namespace tavrin::monitor {

std::chrono::steady_clock::time_point SteadyMonotonicClock::now() {
    return std::chrono::steady_clock::now();
}

void SteadyMonotonicClock::sleep_until(std::chrono::steady_clock::time_point when) {
    std::this_thread::sleep_until(when);
}

SteadyTickTimer::SteadyTickTimer(std::unique_ptr<MonotonicClock> clock,
                                 std::chrono::steady_clock::duration period)
    : clock_(std::move(clock)), period_(period) {}

void SteadyTickTimer::wait_next_tick() {
    const auto now = clock_->now();
    if (!started_) {
        started_ = true;
        next_due_ = now + period_;
        return;
    }
    if (now < next_due_) {
        clock_->sleep_until(next_due_);
    }
    // Missed ticks keep their due times, so they are delivered in a burst.
    next_due_ += period_;
}

std::int64_t SystemWallClock::unix_seconds() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::floor<std::chrono::seconds>(since_epoch).count();
}

}  // namespace tavrin::monitor
