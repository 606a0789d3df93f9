#pragma once

#include <string>
#include <string_view>

namespace tavrin::monitor {

// A query value: RFC 3986 unreserved bytes copied, every other byte as %XX (upper-case hex).
std::string percent_encode(std::string_view text);

}  // namespace tavrin::monitor
