#pragma once

#include <optional>

#include "common/rgba_image.hpp"

namespace tavrin::platform::win32 {

// The resource ID of the executable's icon group (the application's icon).
inline constexpr int application_icon_group = 32512;

// The edge length to load the icon at: the system's large-icon metric, or 32 when the system
// reports none (0 or less).
int icon_edge_or_default(int system_metric);

// The executable's icon group at the system's large-icon size, or nullopt when the executable
// carries no such icon or any step of loading it fails.
std::optional<RgbaImage> load_default_window_icon();

}  // namespace tavrin::platform::win32
