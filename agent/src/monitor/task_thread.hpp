#pragma once

#include <functional>

namespace tavrin::monitor {

// Runs `body` on a new thread that nobody joins. An exception thrown by `body` ends that
// thread only; a thread that cannot be created is dropped silently.
void run_detached(std::function<void()> body);

}  // namespace tavrin::monitor
