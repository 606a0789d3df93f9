#include "monitor/sample_tick.hpp"

#include "monitor/idle.hpp"

namespace tavrin::monitor {

std::optional<TickRecord> take_sample(IdleSource& idle, ForegroundSampler& sampler) {
    if (is_idle(idle.read())) {
        return TickRecord{std::string(kIdleKey), std::string(kAwayTitle)};
    }
    if (auto sample = sampler.sample()) {
        return TickRecord{std::move(sample->process_name), std::move(sample->window_title)};
    }
    return std::nullopt;
}

void sample_tick(ActivityMap& activity, IdleSource& idle, ForegroundSampler& sampler) {
    if (auto record = take_sample(idle, sampler)) {
        record_tick(activity, record->key, record->title);
    }
}

}  // namespace tavrin::monitor
