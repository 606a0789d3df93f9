#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin::platform {

// Bytes that are not valid UTF-8 become U+FFFD (one per maximal invalid subpart).
std::string to_valid_utf8(std::string_view bytes);

// Length of the text in UTF-16 code units (after the lossy conversion above).
std::size_t utf16_length(std::string_view utf8);

// The first `max_units` UTF-16 units of the text, as the Windows title buffer keeps them:
// a surrogate pair cut in half leaves U+FFFD.
std::string truncate_utf16(std::string_view utf8, std::size_t max_units);

// The last path component: the text after the final '/' or '\'.
std::string final_path_component(std::string_view path);

// The image paths the Windows sampler can read: up to 259 UTF-16 units (its buffer holds 260
// with the terminating null; a longer path makes the call fail rather than come back cut).
inline constexpr std::size_t kMaxImagePathUnits = 259;

// The name the sampler reports for a process image path (bytes, converted lossily): its last
// component, or nullopt when the path is longer than `kMaxImagePathUnits`.
std::optional<std::string> image_file_name(std::string_view path);

}  // namespace tavrin::platform
