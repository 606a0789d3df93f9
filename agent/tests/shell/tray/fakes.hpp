/*
 * Test doubles for the window and application control interfaces: FakeWindow appends each call's
 * name to calls and answers with the result fields a test sets beforehand, and FakeApp records
 * each requested exit code and hands out whichever window pointer the test assigns.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app_control/window_control.hpp"

namespace tavrin::testing {

// Records the window operations in order; each answers what the test set.
class FakeWindow : public WindowControl {
  public:
    bool show() override {
        calls.push_back("show");
        return show_result;
    }
    bool hide() override {
        calls.push_back("hide");
        return hide_result;
    }
    bool focus() override {
        calls.push_back("focus");
        return focus_result;
    }
    std::optional<bool> is_minimized() override {
        calls.push_back("is_minimized");
        return minimized;
    }

    std::vector<std::string> calls;
    bool show_result = true;
    bool hide_result = true;
    bool focus_result = true;
    std::optional<bool> minimized = false;
};

class FakeApp : public AppControl {
  public:
    void request_exit(int code) override { exit_codes.push_back(code); }
    WindowControl* main_window() override { return window; }

    std::vector<int> exit_codes;
    // Null by default, so main_window() reports no main window until a test points it at a
    // FakeWindow.
    WindowControl* window = nullptr;
};

}  // namespace tavrin::testing
