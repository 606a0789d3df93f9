#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/result.hpp"

namespace tavrin::json {

// Parses `text` as exactly one JSON value, refusing what the lenient defaults accept:
// a leading byte-order mark, a key that occurs twice in one object, anything but blanks,
// tabs, CR and LF after the value, invalid UTF-8, and numbers too large for a double.
// Integers stay integers (1 and 1.0 differ), so callers can tell them from fractions.
Result<nlohmann::json> parse_strict(std::string_view text);

}  // namespace tavrin::json
