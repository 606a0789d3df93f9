#include "shell/bridge_script.hpp"

namespace tavrin::shell {

// Joins the bridge scripts into one strict-mode function that runs once. If the window already has
// the global, the function returns at once, so a second run defines nothing.
std::string bridge_user_script(const std::vector<std::string>& scripts) {
    std::string text =
        "(() => {\n'use strict';\nif (Object.prototype.hasOwnProperty.call(window, '";
    text += bridge_global;
    text += "')) return;\nconst bridge = {};\n";
    for (const auto& script : scripts) {
        text += script;
        // A line break, then a semicolon, ends each script, so a script that ends in a line
        // comment or has no final semicolon does not run into the next.
        text += "\n;\n";
    }
    // Each part is frozen before the bridge itself, so no member of any part can be replaced
    // later.
    text += "for (const part of Object.values(bridge)) Object.freeze(part);\n";
    text += "Object.defineProperty(window, '";
    text += bridge_global;
    text +=
        "', { value: Object.freeze(bridge), writable: false, configurable: false, "
        "enumerable: false });\n})();\n";
    return text;
}

}  // namespace tavrin::shell
