#pragma once

#include <exception>
#include <utility>

#include "shell/failure_report.hpp"

namespace tavrin::shell {

// Runs a toolkit callback's body so that no C++ exception unwinds through GTK, WebKit or GIO:
// a failure there is fatal, reported and ended with exit code 101.
template <class F>
decltype(auto) guard_callback(F&& body) {
    try {
        return std::forward<F>(body)();
    } catch (const std::exception& error) {
        fail_fatally(error.what());
    } catch (...) {
        fail_fatally("unknown failure in an event handler");
    }
}

}  // namespace tavrin::shell
