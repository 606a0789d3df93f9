#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin::backend {

// Instants are microseconds since the Unix epoch (UTC).

// Reads "YYYY-MM-DD" or an ISO 8601 date and time ("T" or a blank between them, optional
// seconds and fraction, optional "Z" or numeric offset; no zone means UTC).
std::optional<std::int64_t> parse_timestamp(std::string_view text);

// Writes an instant as PostgreSQL writes timestamptz in JSON:
// "2026-12-17T03:04:05.123456+00:00", the fraction without trailing zeros, none when zero.
std::string format_timestamp(std::int64_t micros);

// Reads "YYYY-MM-DD" (a real calendar date); gives it back unchanged.
std::optional<std::string> parse_date(std::string_view text);

// Reads "HH:MM" or "HH:MM:SS" with an optional fraction; gives "HH:MM:SS[.f]".
std::optional<std::string> parse_time_of_day(std::string_view text);

}  // namespace tavrin::backend
