#pragma once

#include "monitor/activity.hpp"
#include "platform/foreground_sampler.hpp"
#include "platform/idle_source.hpp"

namespace tavrin::monitor {

// One tick's sample: the idle mark when the user is away, else the foreground application;
// nothing at all when the foreground window cannot be sampled.
void sample_tick(ActivityMap& activity, IdleSource& idle, ForegroundSampler& sampler);

}  // namespace tavrin::monitor
