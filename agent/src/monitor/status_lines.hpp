#pragma once

#include <string>
#include <string_view>

namespace tavrin::monitor {

// Where the task's status lines go (standard output in the program).
class StatusSink {
  public:
    virtual ~StatusSink() = default;
    // One line; the sink adds the line feed.
    virtual void write_line(std::string_view line) = 0;
};

// Writes to standard output and flushes; a missing or closed output drops the line.
class StdoutStatusSink : public StatusSink {
  public:
    void write_line(std::string_view line) override;
};

inline constexpr std::string_view kMissingConfigLine =
    "Missing required config. Monitoring disabled.";
inline constexpr std::string_view kStoppedLine = "Monitoring stopped cleanly.";

std::string network_error_line(std::string_view failure_description);
// An upload cut off as monitoring stops: no tick follows, so none will retry it.
std::string cut_off_line(std::string_view failure_description);
std::string status_error_line(long status);

// "401 Unauthorized"; "599 <unknown status code>" when the code has no standard phrase.
std::string status_with_reason(long status);

}  // namespace tavrin::monitor
