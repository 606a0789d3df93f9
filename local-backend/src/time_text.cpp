/*
 * Parses and writes the text forms of dates, times of day and timestamps. A Cursor walks the input
 * left to right; read_date, read_time and read_zone each consume one part and report failure with
 * a bool, and parse_timestamp chains them into microseconds since the epoch. format_timestamp goes
 * the other way with floor division so instants before 1970 still print correctly, and
 * append_fraction writes the shared trailing fraction.
 */
#include "time_text.hpp"

#include <chrono>
#include <cstdio>

namespace tavrin::backend {

namespace {

constexpr std::int64_t kMicrosPerSecond = 1'000'000;
constexpr std::int64_t kSecondsPerDay = 86'400;

// A small cursor over the text; every reader fails without moving on bad input.
class Cursor {
  public:
    explicit Cursor(std::string_view text) : text_(text) {}

    bool digits(std::size_t count, unsigned& out) {
        // pos_ moves only after all count characters are digits, so a failed read leaves the
        // cursor where it was.
        if (text_.size() - pos_ < count) {
            return false;
        }
        unsigned value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const char c = text_[pos_ + i];
            if (c < '0' || c > '9') {
                return false;
            }
            value = value * 10 + static_cast<unsigned>(c - '0');
        }
        pos_ += count;
        out = value;
        return true;
    }
    bool literal(char c) {
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    std::optional<char> peek() const {
        return pos_ < text_.size() ? std::optional<char>(text_[pos_]) : std::nullopt;
    }
    bool at_end() const { return pos_ == text_.size(); }

    // Fraction digits after a ".", rounded to microseconds (may carry into a whole second).
    bool fraction(std::int64_t& micros) {
        std::size_t count = 0;
        std::int64_t value = 0;
        bool round_up = false;
        // All digits are consumed, but only the first six are kept and the seventh decides
        // rounding; later digits are ignored. Example: ".1234565" gives 123457, and ".5" is padded
        // below to 500000.
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
            if (count < 6) {
                value = value * 10 + (text_[pos_] - '0');
            } else if (count == 6) {
                round_up = text_[pos_] >= '5';
            }
            ++count;
            ++pos_;
        }
        if (count == 0) {
            return false;
        }
        for (std::size_t i = count; i < 6; ++i) {
            value *= 10;
        }
        // Rounding 999999 up yields 1000000, one whole second, which read_time adds to its total.
        micros = value + (round_up ? 1 : 0);
        return true;
    }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

bool read_date(Cursor& c, std::int64_t& days) {
    unsigned y = 0, m = 0, d = 0;
    if (!c.digits(4, y) || !c.literal('-') || !c.digits(2, m) || !c.literal('-') ||
        !c.digits(2, d)) {
        return false;
    }
    // The year must be four digits; ok() refuses impossible dates such as 2026-02-30.
    const std::chrono::year_month_day date{std::chrono::year(static_cast<int>(y)),
                                           std::chrono::month(m), std::chrono::day(d)};
    if (!date.ok()) {
        return false;
    }
    // sys_days counts days from 1970-01-01, negative before it.
    days = std::chrono::sys_days(date).time_since_epoch().count();
    return true;
}

// "HH:MM[:SS[.f]]" as microseconds since midnight.
bool read_time(Cursor& c, std::int64_t& micros) {
    unsigned h = 0, mi = 0, s = 0;
    if (!c.digits(2, h) || !c.literal(':') || !c.digits(2, mi)) {
        return false;
    }
    std::int64_t frac = 0;
    // Seconds are optional, and a fraction is read only after seconds.
    if (c.literal(':')) {
        if (!c.digits(2, s)) {
            return false;
        }
        if (c.literal('.') && !c.fraction(frac)) {
            return false;
        }
    }
    if (h > 23 || mi > 59 || s > 59) {
        return false;
    }
    // Example: 03:04:05 is 11045 seconds, 11045000000 microseconds, plus the fraction.
    micros = (static_cast<std::int64_t>(h) * 3600 + mi * 60 + s) * kMicrosPerSecond + frac;
    return true;
}

bool read_zone(Cursor& c, std::int64_t& offset_seconds) {
    offset_seconds = 0;
    // No zone text means an offset of 0, that is UTC; a Z or z must end the text.
    if (c.at_end()) {
        return true;
    }
    if (c.literal('Z') || c.literal('z')) {
        return c.at_end();
    }
    int sign = 0;
    if (c.literal('+')) {
        sign = 1;
    } else if (c.literal('-')) {
        sign = -1;
    } else {
        return false;
    }
    unsigned h = 0, m = 0;
    if (!c.digits(2, h)) {
        return false;
    }
    if (c.literal(':')) {
        if (!c.digits(2, m)) {
            return false;
        }
    } else if (!c.at_end() && !c.digits(2, m)) {
        return false;
    }
    // Hours above 15 are refused, and nothing may follow the offset.
    if (h > 15 || m > 59 || !c.at_end()) {
        return false;
    }
    offset_seconds = sign * static_cast<std::int64_t>(h * 3600 + m * 60);
    return true;
}

void append_fraction(std::string& out, std::int64_t micros) {
    if (micros == 0) {
        return;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, ".%06lld", static_cast<long long>(micros));
    std::string frac(buf);
    // Both callers pass 1 to 999999 here, so a non-zero digit always stops this loop; 120000
    // becomes ".12".
    while (frac.back() == '0') {
        frac.pop_back();
    }
    out += frac;
}

}  // namespace

std::optional<std::int64_t> parse_timestamp(std::string_view text) {
    Cursor c(text);
    std::int64_t days = 0;
    if (!read_date(c, days)) {
        return std::nullopt;
    }
    std::int64_t time = 0;
    // A bare date means midnight UTC; otherwise T, t or a blank must separate the date from the
    // time.
    if (!c.at_end()) {
        if (!c.literal('T') && !c.literal('t') && !c.literal(' ')) {
            return std::nullopt;
        }
        if (!read_time(c, time)) {
            return std::nullopt;
        }
    }
    std::int64_t offset = 0;
    if (!read_zone(c, offset)) {
        return std::nullopt;
    }
    // The offset is subtracted because local time runs ahead of UTC by it:
    // 2026-12-17T05:04:05+02:00 gives the same instant as 03:04:05Z.
    return (days * kSecondsPerDay - offset) * kMicrosPerSecond + time;
}

std::string format_timestamp(std::int64_t micros) {
    std::int64_t seconds = micros / kMicrosPerSecond;
    std::int64_t frac = micros % kMicrosPerSecond;
    // C++ division truncates toward zero, so a negative remainder is moved up by one unit: -1
    // microsecond becomes second -1 with fraction 999999, printed as
    // 1969-12-31T23:59:59.999999+00:00.
    if (frac < 0) {
        frac += kMicrosPerSecond;
        --seconds;
    }
    std::int64_t days = seconds / kSecondsPerDay;
    std::int64_t in_day = seconds % kSecondsPerDay;
    if (in_day < 0) {
        in_day += kSecondsPerDay;
        --days;
    }
    const std::chrono::year_month_day date{
        std::chrono::sys_days(std::chrono::days(static_cast<std::chrono::days::rep>(days)))};
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02lld:%02lld:%02lld",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<long long>(in_day / 3600),
                  static_cast<long long>(in_day / 60 % 60), static_cast<long long>(in_day % 60));
    std::string out(buf);
    append_fraction(out, frac);
    out += "+00:00";
    return out;
}

std::optional<std::string> parse_date(std::string_view text) {
    Cursor c(text);
    std::int64_t days = 0;
    if (!read_date(c, days) || !c.at_end()) {
        return std::nullopt;
    }
    // The whole text has been validated, so it is returned as given.
    return std::string(text);
}

std::optional<std::string> parse_time_of_day(std::string_view text) {
    Cursor c(text);
    std::int64_t micros = 0;
    // A fraction that rounds up to a full day, as in 23:59:59.9999995, is refused; accepted input
    // is normalised, so "03:04" becomes "03:04:00".
    if (!read_time(c, micros) || !c.at_end() || micros >= kSecondsPerDay * kMicrosPerSecond) {
        return std::nullopt;
    }
    const std::int64_t seconds = micros / kMicrosPerSecond;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    std::string out(buf);
    append_fraction(out, micros % kMicrosPerSecond);
    return out;
}

}  // namespace tavrin::backend
