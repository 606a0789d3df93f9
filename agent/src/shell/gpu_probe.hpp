#pragma once

#include <filesystem>

namespace tavrin::shell {

// Whether `device_dir` (the kernel's /dev/dri) offers a GPU render node the user may open.
// Without one, WebKit's accelerated path runs on a software rasteriser, which costs more CPU and
// memory than painting in software directly.
bool has_gpu_render_node(const std::filesystem::path& device_dir = "/dev/dri");

}  // namespace tavrin::shell
