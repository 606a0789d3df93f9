#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

namespace tavrin::monitor::testing {

// Runs `work` on a thread of its own and waits for it at most `bound`: its result, or nullopt
// when it has not ended by then. The thread is then left to end by itself, so `work` must own
// (or share) everything it uses. A failure bound only, never a measure of the work's time.
template <typename Work>
auto finishes_within(std::chrono::seconds bound, Work work) -> std::optional<decltype(work())> {
    using Value = decltype(work());
    auto done = std::make_shared<std::promise<Value>>();
    auto result = done->get_future();  // a promise's future never waits when destroyed
    std::thread([done, work = std::move(work)]() mutable { done->set_value(work()); }).detach();
    if (result.wait_for(bound) != std::future_status::ready) {
        return std::nullopt;
    }
    return result.get();
}

// Polls `condition` until it holds or `bound` passes; whether it holds.
template <typename Condition>
bool eventually(std::chrono::seconds bound, Condition condition) {
    const auto give_up_at = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= give_up_at) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace tavrin::monitor::testing
