#pragma once

// Stand-ins that do nothing, for tests and benchmarks that need the window, the application, the
// window's information or the opener only to have something to pass.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "app_control/window_control.hpp"
#include "platform/forwarding_documents.hpp"
#include "shell/shell_commands.hpp"

namespace tavrin::testing {

struct NoWindow : WindowControl {
    bool show() override { return true; }
    bool hide() override { return true; }
    bool focus() override { return true; }
    std::optional<bool> is_minimized() override { return false; }
};

struct NoApp : AppControl {
    void request_exit(int) override {}
    WindowControl* main_window() override { return nullptr; }
};

struct NoWindowInfo : shell::WindowInfo {
    std::string title() override { return {}; }
    bool is_visible() override { return true; }
    bool is_focused() override { return true; }
    bool is_minimized() override { return false; }
    bool is_maximized() override { return false; }
    bool is_resizable() override { return false; }
    bool is_decorated() override { return true; }
    std::pair<int, int> inner_size() override { return {660, 560}; }
    double scale_factor() override { return 1.0; }
    void toggle_maximize() override {}
};

struct NoOpener : shell::Opener {
    Result<void> open_url(const std::string&) override { return {}; }
    Result<void> reveal_in_folder(const std::string&) override { return {}; }
};

// The real disk under `folder`, without starting an application for a saved file.
struct SaveOnly : platform::ForwardingDocuments {
    std::filesystem::path folder;
    std::optional<std::filesystem::path> downloads_candidate() override { return folder; }
    void open_with_default_application(const std::filesystem::path&) override {}
};

}  // namespace tavrin::testing
