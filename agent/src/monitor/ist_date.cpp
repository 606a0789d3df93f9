#include "monitor/ist_date.hpp"

#include <cstdio>

namespace tavrin::monitor {
namespace {

constexpr std::uint64_t kIstOffsetSeconds = 19'800;
constexpr std::uint64_t kSecondsPerDay = 86'400;

struct CivilDate {
    std::uint64_t year;
    unsigned month;
    unsigned day;
};

// Proleptic Gregorian date of a day number counted from 1970-01-01 (H. Hinnant's algorithm).
CivilDate civil_from_days(std::uint64_t days) {
    const std::uint64_t z = days + 719'468;
    const std::uint64_t era = z / 146'097;
    const std::uint64_t doe = z - era * 146'097;
    const std::uint64_t yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
    const std::uint64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::uint64_t mp = (5 * doy + 2) / 153;
    const auto day = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
    const auto month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
    const std::uint64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, day};
}

}  // namespace

std::string ist_date(std::int64_t unix_seconds) {
    const std::uint64_t seconds = unix_seconds < 0 ? 0 : static_cast<std::uint64_t>(unix_seconds);
    const CivilDate date = civil_from_days((seconds + kIstOffsetSeconds) / kSecondsPerDay);
    char text[48];
    std::snprintf(text, sizeof text, "%04llu-%02u-%02u", static_cast<unsigned long long>(date.year),
                  date.month, date.day);
    return text;
}

}  // namespace tavrin::monitor
