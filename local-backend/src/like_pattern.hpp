#pragma once

#include <string_view>

namespace tavrin::backend {

// PostgreSQL LIKE, case-sensitive: "%" matches any run of characters, "_" exactly one
// character (a UTF-8 code point), a backslash makes the next character literal.
bool like_matches(std::string_view text, std::string_view pattern);

}  // namespace tavrin::backend
