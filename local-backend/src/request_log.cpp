/*
 * Keeps a bounded, mutex-guarded history of request entries. Each entry gets a sequence number,
 * and the oldest entries are dropped once capacity_ is exceeded.
 */
#include "request_log.hpp"

namespace tavrin::backend {

void RequestLog::add(Json entry) {
    std::lock_guard lock(mutex_);
    // Numbers keep rising across clear(), so a sequence number is never reused.
    entry["seq"] = next_sequence_++;
    entries_.push_back(std::move(entry));
    while (entries_.size() > capacity_) {
        entries_.pop_front();
    }
}

Json RequestLog::matching(const Json& filter) const {
    std::lock_guard lock(mutex_);
    Json out = Json::array();
    for (const auto& entry : entries_) {
        bool match = true;
        for (const auto& [key, value] : filter.items()) {
            // Every filter key must be present with an equal value; an empty filter returns all
            // entries.
            match = match && entry.contains(key) && entry[key] == value;
        }
        if (match) {
            out.push_back(entry);
        }
    }
    return out;
}

void RequestLog::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

}  // namespace tavrin::backend
