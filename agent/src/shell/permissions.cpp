/*
 * Defines which "plugin:<facility>|<command>" commands the page may call and checks calls against
 * that grant. facility_defaults holds a fixed allow list per facility, and default_permission_set
 * expands one facility into full command names. page_grant gathers ten facilities into the single
 * grant for window "main" on the local origin. grant_allows tests a call's origin, window and
 * name, and opener_scope_allows matches an address against glob patterns.
 */
#include "shell/permissions.hpp"

#include <array>
#include <utility>

namespace tavrin::shell {
namespace {

constexpr std::string_view shell_prefix = "plugin:";

// One facility's allowed commands, held as bare command names without prefix or facility.
struct FacilityDefaults {
    std::string_view facility;
    std::vector<std::string_view> commands;
};

// What each facility allows by default. Everything else a facility offers (changing windows,
// ending the application, notifications, ...) stays refused.
const std::vector<FacilityDefaults>& facility_defaults() {
    // Built once on first use; the views point at string literals, which last for the whole
    // program. "notification" lists no commands, so its set is empty.
    static const std::vector<FacilityDefaults> defaults{
        {"path",
         {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename",
          "is_absolute"}},
        {"event", {"listen", "unlisten", "emit", "emit_to"}},
        {"window",
         {"get_all_windows",    "available_monitors", "current_monitor", "primary_monitor",
          "monitor_from_point", "cursor_position",    "title",           "theme",
          "inner_position",     "outer_position",     "inner_size",      "outer_size",
          "scale_factor",       "is_maximized",       "is_minimized",    "is_fullscreen",
          "is_focused",         "is_visible",         "is_decorated",    "is_resizable",
          "is_closable",        "is_maximizable",     "is_minimizable",  "is_always_on_top",
          "is_enabled",         "toggle_maximize"}},
        {"webview", {"get_all_webviews", "webview_position", "webview_size", "toggle_devtools"}},
        {"app",
         {"name", "version", "identifier", "bundle_type", "shell_version",
          "supports_multiple_windows", "register_listener", "remove_listener"}},
        {"image", {"new", "from_bytes", "from_path", "rgba", "size"}},
        {"resources", {"close"}},
        {"menu", {"new",
                  "append",
                  "prepend",
                  "insert",
                  "remove",
                  "remove_at",
                  "items",
                  "get",
                  "popup",
                  "create_default",
                  "set_as_app_menu",
                  "set_as_window_menu",
                  "text",
                  "set_text",
                  "is_enabled",
                  "set_enabled",
                  "set_accelerator",
                  "is_checked",
                  "set_checked",
                  "set_icon"}},
        {"tray",
         {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title",
          "set_visible", "set_show_menu_on_left_click"}},
        {"opener", {"open_url", "reveal_item_in_dir"}},
        {"notification", {}},
    };
    return defaults;
}

}  // namespace

// Example: "plugin:window|title" gives facility "window" and command "title"; "plugin:app" with no
// bar gives facility "app" and an empty command. Both parts view into `name`, which must outlive
// the result.
std::optional<ShellCommandName> parse_shell_command(std::string_view name) {
    if (!name.starts_with(shell_prefix)) {
        return std::nullopt;
    }
    const auto rest = name.substr(shell_prefix.size());
    const auto bar = rest.find('|');
    if (bar == std::string_view::npos) {
        return ShellCommandName{rest, {}};
    }
    return ShellCommandName{rest.substr(0, bar), rest.substr(bar + 1)};
}

// Example: "event" gives "plugin:event|listen", "plugin:event|unlisten" and so on; an unknown
// facility matches no entry and gives an empty list.
std::vector<std::string> default_permission_set(std::string_view facility) {
    std::vector<std::string> names;
    for (const auto& entry : facility_defaults()) {
        if (entry.facility == facility) {
            for (const auto command : entry.commands) {
                names.push_back(std::string(shell_prefix) + std::string(facility) + "|" +
                                std::string(command));
            }
        }
    }
    return names;
}

PermissionGrant page_grant() {
    PermissionGrant grant;
    grant.windows = {"main"};
    grant.local_origin_only = true;
    // Notification is not among these, so none of its commands is allowed.
    for (const auto facility : {"path", "event", "window", "webview", "app", "image", "resources",
                                "menu", "tray", "opener"}) {
        for (auto& name : default_permission_set(facility)) {
            grant.allowed.insert(std::move(name));
        }
    }
    // Each pattern must match the whole address, so only these schemes reach the opener.
    grant.opener_url_allow = {"mailto:*", "tel:*", "http://*", "https://*"};
    return grant;
}

// All three must hold: a local origin when the grant asks for one, a window label listed exactly,
// and the full command name in the allowed set.
bool grant_allows(const PermissionGrant& grant, std::string_view full_name,
                  std::string_view window_label, bool local_origin) {
    if (grant.local_origin_only && !local_origin) {
        return false;
    }
    bool window_granted = false;
    for (const auto& window : grant.windows) {
        window_granted = window_granted || window == window_label;
    }
    return window_granted && grant.allowed.contains(full_name);
}

bool glob_matches(std::string_view pattern, std::string_view text) {
    // Iterative matcher with backtracking to the last "*": linear in practice, no recursion.
    std::size_t p = 0;
    std::size_t t = 0;
    std::optional<std::size_t> star;
    std::size_t star_text = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            star_text = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star) {
            p = *star + 1;
            t = ++star_text;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest, so "a*" matches "a".
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

// An empty pattern list allows nothing.
bool opener_scope_allows(const PermissionGrant& grant, std::string_view url) {
    for (const auto& pattern : grant.opener_url_allow) {
        if (glob_matches(pattern, url)) {
            return true;
        }
    }
    return false;
}

std::string not_allowed_text(std::string_view full_name) {
    return "Command " + std::string(full_name) + " not allowed by ACL";
}

std::string not_found_text(std::string_view name) {
    return "Command " + std::string(name) + " not found";
}

}  // namespace tavrin::shell
