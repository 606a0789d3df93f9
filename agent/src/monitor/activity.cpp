#include "monitor/activity.hpp"

#include <algorithm>

namespace tavrin::monitor {

void record_tick(ActivityMap& activity, std::string_view key, std::string_view title) {
    ActivityEntry& entry = activity[std::string(key)];
    entry.seconds += kTickSeconds;
    if (std::find(entry.titles.begin(), entry.titles.end(), title) == entry.titles.end()) {
        entry.titles.emplace_back(title);
    }
}

}  // namespace tavrin::monitor
