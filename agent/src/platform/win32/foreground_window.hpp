#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foreground_sampler.hpp"

namespace tavrin::platform::win32 {

// The foreground window's process image file name and title, or nullopt when any step fails.
std::optional<ForegroundSample> sample_foreground_window();

// The image file name (below) of a process that can be opened with the limited query right, or
// nullopt: image paths of up to 259 UTF-16 units are read, a longer one makes the call fail.
std::optional<std::string> process_image_file_name(unsigned long process_id);

// The final name component of a process image path in device form
// ("\Device\HarddiskVolume3\Program Files\App\app.exe" -> "app.exe"). Both "\" and "/" separate;
// a path ending in a separator has no final name and gives "". Case and extension are kept.
std::string image_file_name(std::wstring_view device_path);

}  // namespace tavrin::platform::win32
