#pragma once

#include <optional>
#include <string>

#include "monitor/activity.hpp"
#include "platform/foreground_sampler.hpp"
#include "platform/idle_source.hpp"

namespace tavrin::monitor {

// What one tick records: the activity key ("Idle" or the process file name) and a title.
struct TickRecord {
    std::string key;
    std::string title;
};

// One tick's sample: the idle mark when the user is away, else the foreground application;
// nothing at all when the foreground window cannot be sampled.
std::optional<TickRecord> take_sample(IdleSource& idle, ForegroundSampler& sampler);

// take_sample, recorded into `activity`.
void sample_tick(ActivityMap& activity, IdleSource& idle, ForegroundSampler& sampler);

}  // namespace tavrin::monitor
