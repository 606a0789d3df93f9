#pragma once

#include <span>

#include "assets/raw_resource.hpp"

namespace tavrin::shell {

// Files the shell embeds as they are: "bridge/core.js", "bridge/notification.js",
// "bridge/opener.js" and the window icon images "icon-16.png" ... "icon-256.png".
std::span<const assets::RawResource> shell_resources();

}  // namespace tavrin::shell
