#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrin::backend {

using QueryParams = std::vector<std::pair<std::string, std::string>>;

// Splits a URL query by form-urlencoded rules: "&" between pairs, the first "=" between key and
// value, "+" for a blank and "%XX" escapes. A malformed escape stays as written. Pairs keep
// their order, repeated keys included.
QueryParams parse_query_string(std::string_view query);

// True when the bytes are well-formed UTF-8.
bool is_valid_utf8(std::string_view text);

}  // namespace tavrin::backend
