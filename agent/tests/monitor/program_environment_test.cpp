#include <gtest/gtest.h>

#include <chrono>

#include "monitor/program_environment.hpp"

namespace tavrin::monitor {
namespace {

using namespace std::chrono_literals;

TEST(ProgramEnvironment, TicksEveryFiveSeconds) {
    const MonitorEnvironment env = program_environment();
    const auto* timer = dynamic_cast<const SteadyTickTimer*>(env.timer.get());
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->period(), 5s);
}

TEST(ProgramEnvironment, HttpLimits) {
    const CurlLimits limits = program_http_limits();
    EXPECT_EQ(limits.connect_timeout, 30s);
    EXPECT_EQ(limits.low_speed_time, 60s);
    EXPECT_EQ(limits.ceiling, 5min);
    EXPECT_EQ(limits.stop_allowance, 60s);
    EXPECT_EQ(limits.max_body_bytes, 4u * 1024 * 1024);
}

}  // namespace
}  // namespace tavrin::monitor
