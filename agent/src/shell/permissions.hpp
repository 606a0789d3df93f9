#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::shell {

// A command of the shell itself, named "plugin:<facility>|<command>".
struct ShellCommandName {
    std::string_view facility;
    std::string_view command;
};

// nullopt for names without the shell's facility prefix: those are the program's own commands.
std::optional<ShellCommandName> parse_shell_command(std::string_view name);

// Which of the shell's commands the page may call, from which windows, and the opener's scope.
struct PermissionGrant {
    std::vector<std::string> windows;            // window labels, matched exactly
    bool local_origin_only = true;               // no remote page is granted anything
    std::set<std::string, std::less<>> allowed;  // full command names
    std::vector<std::string> opener_url_allow;   // glob patterns over the whole address
};

// The default permission set of one of the shell's facilities (empty for unknown ones).
std::vector<std::string> default_permission_set(std::string_view facility);

// The one grant: window "main", local origin, the default sets of the nine core facilities
// and of the opener, nothing of the notification facility.
PermissionGrant page_grant();

bool grant_allows(const PermissionGrant& grant, std::string_view full_name,
                  std::string_view window_label, bool local_origin);

// "*" stands for any run of characters; everything else matches itself.
bool glob_matches(std::string_view pattern, std::string_view text);

bool opener_scope_allows(const PermissionGrant& grant, std::string_view url);

std::string not_allowed_text(std::string_view full_name);
std::string not_found_text(std::string_view name);

}  // namespace tavrin::shell
