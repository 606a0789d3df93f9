#pragma once

#include <cstdlib>
#include <string_view>

namespace tavrin::testing {

// Whether every case must run (TAVRIN_REQUIRE_ALL_TESTS=1, which ./scripts/test sets): there a
// case, or a part of one, that cannot run here (one that needs root, say) fails instead of being
// left out, so no case passes by not running.
inline bool every_case_required() {
    const char* value = std::getenv("TAVRIN_REQUIRE_ALL_TESTS");
    return value != nullptr && std::string_view(value) == "1";
}

}  // namespace tavrin::testing
