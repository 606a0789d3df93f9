#include "monitor/activity_ledger.hpp"

namespace tavrin::monitor {

void ActivityLedger::record(std::string_view key, std::string_view title) {
    std::lock_guard lock(mutex_);
    record_tick(recorded_, key, title);
}

bool ActivityLedger::empty() const {
    std::lock_guard lock(mutex_);
    return recorded_.empty() && in_flight_.empty();
}

ActivityMap ActivityLedger::begin_upload() {
    std::lock_guard lock(mutex_);
    merge_activity(in_flight_, std::move(recorded_));
    recorded_.clear();
    return in_flight_;
}

void ActivityLedger::end_upload(bool accepted) {
    std::lock_guard lock(mutex_);
    if (!accepted) {
        merge_activity(in_flight_, std::move(recorded_));
        recorded_ = std::move(in_flight_);
    }
    in_flight_.clear();
}

ActivityMap ActivityLedger::unaccepted() const {
    std::lock_guard lock(mutex_);
    ActivityMap all = in_flight_;
    merge_activity(all, recorded_);
    return all;
}

}  // namespace tavrin::monitor
