#include "monitor/sample_tick.hpp"

#include "monitor/idle.hpp"

namespace tavrin::monitor {

void sample_tick(ActivityMap& activity, IdleSource& idle, ForegroundSampler& sampler) {
    if (is_idle(idle.read())) {
        record_tick(activity, kIdleKey, kAwayTitle);
        return;
    }
    if (auto sample = sampler.sample()) {
        record_tick(activity, sample->process_name, sample->window_title);
    }
}

}  // namespace tavrin::monitor
