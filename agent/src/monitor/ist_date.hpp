#pragma once

#include <cstdint>
#include <string>

namespace tavrin::monitor {

// The calendar date at UTC+05:30 as "YYYY-MM-DD" for a time in seconds since the Unix epoch;
// times before the epoch give 1970-01-01, times after 32767-12-31 that day. Pure arithmetic, no
// time-zone database.
std::string ist_date(std::int64_t unix_seconds);

}  // namespace tavrin::monitor
