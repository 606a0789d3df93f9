#pragma once

#include <string>
#include <string_view>

namespace tavrin::monitor {

// Full Unicode lower-case mapping (locale-independent, multi-character mappings and the
// final sigma included) of UTF-8 text.
std::string to_lower(std::string_view text);

}  // namespace tavrin::monitor
