#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavrin::monitor {

inline constexpr std::uint32_t kTickSeconds = 5;
inline constexpr std::string_view kIdleKey = "Idle";
inline constexpr std::string_view kAwayTitle = "Away from keyboard";

// Running totals for one process file name (or "Idle") since the last accepted upload.
struct ActivityEntry {
    std::vector<std::string> titles;  // distinct, byte for byte, in the order first seen
    std::uint32_t seconds = 0;
};

using ActivityMap = std::unordered_map<std::string, ActivityEntry>;

// Counts one tick for `key` and remembers `title` unless the entry already holds it.
void record_tick(ActivityMap& activity, std::string_view key, std::string_view title);

// Adds `later` to `earlier` as if its ticks had been recorded after them: seconds add up, and
// the titles of `later` that `earlier` lacks follow its own, in their order.
void merge_activity(ActivityMap& earlier, ActivityMap later);

}  // namespace tavrin::monitor
