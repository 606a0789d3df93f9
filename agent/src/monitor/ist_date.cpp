#include "monitor/ist_date.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace tavrin::monitor {
namespace {

constexpr std::chrono::seconds ist_offset{19'800};
// The last second that std::chrono's calendar can date (32767-12-31 23:59:59 in India); later
// times are dated then.
constexpr std::int64_t last_datable_second = 971'890'963'199 - 19'800;

}  // namespace

std::string ist_date(std::int64_t unix_seconds) {
    const std::int64_t clamped = std::clamp<std::int64_t>(unix_seconds, 0, last_datable_second);
    const std::chrono::sys_seconds instant{std::chrono::seconds(clamped) + ist_offset};
    const std::chrono::year_month_day date{std::chrono::floor<std::chrono::days>(instant)};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

}  // namespace tavrin::monitor
