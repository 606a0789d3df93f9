#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/result.hpp"
#include "shell/permissions.hpp"

namespace tavrin::shell {

// Read-only facts about the calling window that the window facility answers.
class WindowInfo {
  public:
    virtual ~WindowInfo() = default;
    virtual std::string title() = 0;
    virtual bool is_visible() = 0;
    virtual bool is_focused() = 0;
    virtual bool is_minimized() = 0;
    virtual bool is_maximized() = 0;
    virtual bool is_resizable() = 0;
    virtual bool is_decorated() = 0;
    // Content area in physical pixels.
    virtual std::pair<int, int> inner_size() = 0;
    virtual double scale_factor() = 0;
    virtual void toggle_maximize() = 0;
};

// Opens addresses and shows files with the system's default handlers (never through a shell).
class Opener {
  public:
    virtual ~Opener() = default;
    virtual Result<void> open_url(const std::string& url) = 0;
    virtual Result<void> reveal_in_folder(const std::string& path) = 0;
};

struct AppInfo {
    std::string name;
    std::string version;
    std::string identifier;
};

// The shell commands that this program implements; the grant has been checked already.
class ShellCommands {
  public:
    ShellCommands(AppInfo app, const PermissionGrant& grant, Opener& opener)
        : app_(std::move(app)), grant_(grant), opener_(opener) {}

    // nullopt: a shell command that is granted but not implemented here.
    std::optional<Result<nlohmann::ordered_json>> run(ShellCommandName name,
                                                      const nlohmann::json& args,
                                                      WindowInfo& window);

  private:
    std::optional<Result<nlohmann::ordered_json>> run_app(std::string_view command);
    std::optional<Result<nlohmann::ordered_json>> run_window(std::string_view command,
                                                             WindowInfo& window);
    std::optional<Result<nlohmann::ordered_json>> run_opener(std::string_view command,
                                                             const nlohmann::json& args);

    AppInfo app_;
    const PermissionGrant& grant_;
    Opener& opener_;
};

}  // namespace tavrin::shell
