#pragma once

#include <string>
#include <vector>

namespace tavrin::shell {

// The name of the page's bridge global and of the message channel behind it.
inline constexpr const char* bridge_global = "__TAVRIN__";
inline constexpr const char* bridge_channel = "tavrin";

// One document-start script from the bridge scripts, in order: each adds its part to `bridge`;
// the result is frozen and defined once as window.__TAVRIN__ (neither writable nor deletable).
std::string bridge_user_script(const std::vector<std::string>& scripts);

}  // namespace tavrin::shell
