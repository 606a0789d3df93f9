/*
 * Builds the application context the shell starts from. It holds fixed product values, one
 * fixed-size window, the packaging icon list, the asset table, a window icon sized from a
 * large-icon metric, the parsed version, the page permissions and the embedded bridge scripts. The
 * short overload supplies the product version and a fixed Linux metric; the long one takes both as
 * arguments. A malformed version text or a missing embedded script throws std::runtime_error.
 */
#include "shell/app_context.hpp"

#include <stdexcept>
#include <string>

#include "config/product.hpp"
#include "shell/shell_resources.hpp"

namespace tavrin::shell {
namespace {

// X11 has no system large-icon metric; 32 is what Windows reports at the usual 96 DPI.
constexpr int linux_large_icon_metric = 32;

WindowConfig main_window_config() {
    WindowConfig window;
    window.label = "main";
    window.start_page = "index.html";
    window.title = std::string(product::name);
    window.width = 660.0;
    window.height = 560.0;
    // The window is 660 by 560 logical pixels, and it cannot be resized. Every other WindowConfig
    // field keeps its default.
    window.resizable = false;
    return window;
}

std::string resource_text(std::string_view key) {
    const auto bytes = assets::find_resource(shell_resources(), key);
    if (!bytes) {
        // A missing script stops the build instead of leaving a gap in the bridge.
        throw std::runtime_error("missing embedded resource " + std::string(key));
    }
    // The resource bytes are copied into the string as they are, with no check of their encoding.
    return {reinterpret_cast<const char*>(bytes->data()), bytes->size()};
}

}  // namespace

AppContext generate_context(assets::AssetTable assets) {
    return generate_context(std::move(assets), product::version, linux_large_icon_metric);
}

AppContext generate_context(assets::AssetTable assets, std::string_view version_text,
                            int large_icon_metric) {
    AppContext context;
    context.config.product_name = std::string(product::name);
    context.config.version = std::string(version_text);
    context.config.identifier = std::string(product::identifier);
    context.config.windows = {main_window_config()};
    context.config.global_script_interface = true;
    context.config.frontend_dir = "../src";
    context.config.packaging = true;
    context.config.packaging_icons = {"icons/32x32.png", "icons/128x128.png",
                                      "icons/128x128@2x.png", "icons/icon.icns", "icons/icon.ico"};

    context.assets = std::make_unique<assets::AssetTable>(std::move(assets));

    // The same size is used for both width and height of the icon.
    const int icon_size = icon_size_from_metric(large_icon_metric);
    context.default_window_icon = load_default_window_icon(shell_resources(), icon_size, icon_size);

    // The version is parsed only after the icon has been loaded, so a bad version text throws
    // after that work is done.
    const auto version = parse_semver(version_text);
    if (!version) {
        throw std::runtime_error("invalid version text \"" + std::string(version_text) + "\"");
    }
    context.package = PackageInfo{
        std::string(product::name), *version, "you",
        "Employee desktop agent: activity tracking and self-service portal", "tavrin-agent"};

    context.permissions = page_grant();
    // The order matters: bridge_user_script joins these scripts in this order, and later parts may
    // build on earlier ones.
    context.bridge_scripts = {resource_text("bridge/core.js"),
                              resource_text("bridge/notification.js"),
                              resource_text("bridge/opener.js")};
    return context;
}

}  // namespace tavrin::shell
