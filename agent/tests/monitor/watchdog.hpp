#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

namespace tavrin::monitor::testing {

// Runs `work` on a thread of its own, left to end by itself, so `work` must own (or share)
// everything it uses. The future holds its result or what it threw, and never waits when
// destroyed: a hung `work` fails its test instead of hanging it.
template <typename Work>
auto in_background(Work work) -> std::future<decltype(work())> {
    using Value = decltype(work());
    auto done = std::make_shared<std::promise<Value>>();
    auto result = done->get_future();
    std::thread([done, work = std::move(work)]() mutable {
        try {
            if constexpr (std::is_void_v<Value>) {
                work();
                done->set_value();
            } else {
                done->set_value(work());
            }
        } catch (...) {
            done->set_exception(std::current_exception());
        }
    }).detach();
    return result;
}

// Runs `work` in the background and waits for it at most `bound`: its result, or nullopt when
// it has not ended by then. A failure bound only, never a measure of the work's time.
template <typename Work>
auto finishes_within(std::chrono::seconds bound, Work work) -> std::optional<decltype(work())> {
    auto result = in_background(std::move(work));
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
