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

void merge_activity(ActivityMap& earlier, ActivityMap later) {
    for (auto& [key, entry] : later) {
        ActivityEntry& target = earlier[key];
        target.seconds += entry.seconds;
        for (auto& title : entry.titles) {
            if (std::find(target.titles.begin(), target.titles.end(), title) ==
                target.titles.end()) {
                target.titles.push_back(std::move(title));
            }
        }
    }
}

}  // namespace tavrin::monitor
