#include "time_text.hpp"

#include <cstdio>

namespace tavrin::backend {

namespace {

constexpr std::int64_t kMicrosPerSecond = 1'000'000;
constexpr std::int64_t kSecondsPerDay = 86'400;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

Civil civil_from_days(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

bool is_leap(std::int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

unsigned days_in_month(std::int64_t y, unsigned m) {
    static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && is_leap(y) ? 29 : days[m - 1];
}

// A small cursor over the text; every reader fails without moving on bad input.
class Cursor {
  public:
    explicit Cursor(std::string_view text) : text_(text) {}

    bool digits(std::size_t count, unsigned& out) {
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
    if (m < 1 || m > 12 || d < 1 || d > days_in_month(y, m)) {
        return false;
    }
    days = days_from_civil(y, m, d);
    return true;
}

// "HH:MM[:SS[.f]]" as microseconds since midnight.
bool read_time(Cursor& c, std::int64_t& micros) {
    unsigned h = 0, mi = 0, s = 0;
    if (!c.digits(2, h) || !c.literal(':') || !c.digits(2, mi)) {
        return false;
    }
    std::int64_t frac = 0;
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
    micros = (static_cast<std::int64_t>(h) * 3600 + mi * 60 + s) * kMicrosPerSecond + frac;
    return true;
}

bool read_zone(Cursor& c, std::int64_t& offset_seconds) {
    offset_seconds = 0;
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
    return (days * kSecondsPerDay - offset) * kMicrosPerSecond + time;
}

std::string format_timestamp(std::int64_t micros) {
    std::int64_t seconds = micros / kMicrosPerSecond;
    std::int64_t frac = micros % kMicrosPerSecond;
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
    const Civil date = civil_from_days(days);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02lld:%02lld:%02lld",
                  static_cast<long long>(date.year), date.month, date.day,
                  static_cast<long long>(in_day / 3600), static_cast<long long>(in_day / 60 % 60),
                  static_cast<long long>(in_day % 60));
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
    return std::string(text);
}

std::optional<std::string> parse_time_of_day(std::string_view text) {
    Cursor c(text);
    std::int64_t micros = 0;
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
