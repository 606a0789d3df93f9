#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/result.hpp"

namespace tavrin::shell {

// One call from the page: {"cmd": name, "args": {...}}.
struct BridgeRequest {
    std::string name;
    nlohmann::json args;  // an empty object when the message has none
};

// Any script of the page can post a message, so its nesting is bounded: the page's own calls
// are a few levels deep, and a tree far deeper would exhaust the stack wherever it is walked.
inline constexpr std::size_t bridge_nesting_limit = 128;

// Reads one bridge message. The document bytes of a call (the member "bytes" of "args", an
// array with one number 0 to 255 per byte) are taken straight into one binary value instead of
// one JSON number per byte; an array holding anything else stays an ordinary array, so the
// command refuses it with its usual text. The error is the reply's text.
Result<BridgeRequest> read_bridge_message(std::string_view text);

}  // namespace tavrin::shell
