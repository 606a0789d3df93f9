#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>

namespace tavrin::testing {

// Runs `step`, which must not wait on the pipe at `fifo`, and answers whether it returned by
// itself. Without a reader or a writer at the other end a blocking open never returns: a step
// still waiting after a generous while is released by opening the other end (`release_flags`,
// O_RDONLY or O_WRONLY), so that the test fails instead of hanging.
inline bool returns_without_waiting_on(const std::filesystem::path& fifo,
                                       const std::function<void()>& step, int release_flags) {
    auto done = std::async(std::launch::async, step);
    if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready) {
        return true;
    }
    const int other_end = ::open(fifo.c_str(), release_flags | O_NONBLOCK);
    done.wait();
    if (other_end >= 0) {
        ::close(other_end);
    }
    return false;
}

}  // namespace tavrin::testing
