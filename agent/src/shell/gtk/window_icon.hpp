#pragma once

#include <optional>
#include <span>

#include "assets/raw_resource.hpp"
#include "common/rgba_image.hpp"

namespace tavrin::shell {

// The system's large-icon size, with a value of 0 or less taken as 32.
int icon_size_from_metric(int metric);

// Of the available square image sizes, the one to scale to `wanted`: the smallest that is at
// least as large, else the largest. nullopt when there is none.
std::optional<int> pick_icon_size(std::span<const int> sizes, int wanted);

// Decodes the best of the embedded "icon-<size>.png" images and scales it to width × height;
// nullopt when there is no image or it does not decode.
std::optional<RgbaImage> load_default_window_icon(std::span<const assets::RawResource> resources,
                                                  int width, int height);

}  // namespace tavrin::shell
