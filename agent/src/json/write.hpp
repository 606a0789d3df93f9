#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace tavrin::json {

// Compact JSON text (no blanks between tokens), keys in insertion order, non-ASCII written as
// UTF-8, control characters escaped (\b \t \n \f \r, others as \u00xx). Invalid UTF-8 in a
// string is replaced by U+FFFD rather than refused.
std::string write_compact(const nlohmann::ordered_json& value);

}  // namespace tavrin::json
