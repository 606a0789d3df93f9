/*
 * Holds the server's idea of now under a mutex: a frozen instant wins; otherwise it is the system
 * clock plus an optional offset, and reset clears both so plain system time returns.
 */
#include "server_clock.hpp"

#include <chrono>

namespace tavrin::backend {

std::int64_t ServerClock::system_micros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::int64_t ServerClock::now_micros() const {
    std::lock_guard lock(mutex_);
    if (fixed_) {
        return *fixed_;
    }
    return system_micros() + offset_.value_or(0);
}

void ServerClock::set(std::int64_t micros, bool frozen) {
    std::lock_guard lock(mutex_);
    if (frozen) {
        fixed_ = micros;
        offset_.reset();
    } else {
        fixed_.reset();
        // Stores only the gap, so later reads keep running on from micros at real speed.
        offset_ = micros - system_micros();
    }
}

void ServerClock::reset() {
    std::lock_guard lock(mutex_);
    fixed_.reset();
    offset_.reset();
}

}  // namespace tavrin::backend
