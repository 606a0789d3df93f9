#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/asset_table.hpp"
#include "shell/gtk/window_icon.hpp"
#include "shell/permissions.hpp"
#include "shell/semver.hpp"

namespace tavrin::shell {

// The one window of the application, as it is created at start.
struct WindowConfig {
    std::string label;
    std::string start_page;  // an embedded asset, relative to the page origin
    std::string title;
    double width = 0;  // content area, logical pixels
    double height = 0;
    bool resizable = true;
    bool create_at_start = true;
    bool visible = true;
    bool focus = true;
    bool focusable = true;
    bool decorations = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    bool centered = false;
    bool fullscreen = false;
    bool maximized = false;
    bool always_on_top = false;
    bool skip_taskbar = false;
    bool zoom_hotkeys = false;
    bool private_browsing = false;  // storage kept between runs when false
    bool javascript = true;
};

struct AppConfig {
    std::string product_name;
    std::string version;
    std::string identifier;
    std::vector<WindowConfig> windows;
    bool global_script_interface = true;
    std::string frontend_dir;
    bool packaging = true;
    std::vector<std::string> packaging_icons;
    std::optional<std::string> content_security_policy;  // none: nothing is added to the page
};

struct PackageInfo {
    std::string name;
    SemVer version;
    std::string authors;
    std::string description;
    std::string package_name;
};

// Everything the shell is built from; read-only once built.
struct AppContext {
    AppConfig config;
    PackageInfo package;
    std::unique_ptr<assets::AssetTable> assets;
    std::optional<RgbaImage> default_window_icon;
    PermissionGrant permissions;
    std::vector<std::string> bridge_scripts;  // core, notification, opener: in this order
};

// Builds the application context. Throws std::runtime_error when a fixed value is malformed.
AppContext generate_context(assets::AssetTable assets);

// Builds the context from explicit parts (the version text, the icon metric), for tests.
AppContext generate_context(assets::AssetTable assets, std::string_view version_text,
                            int large_icon_metric);

}  // namespace tavrin::shell
