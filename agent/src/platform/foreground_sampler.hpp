#pragma once

#include <memory>
#include <optional>
#include <string>

namespace tavrin {

// What is in front: the foreground process's image file name and its window title (UTF-8).
struct ForegroundSample {
    std::string process_name;
    std::string window_title;
};

class ForegroundSampler {
  public:
    virtual ~ForegroundSampler() = default;
    // nullopt when any step fails (no foreground window, no process, unreadable image path).
    virtual std::optional<ForegroundSample> sample() = 0;
};

std::unique_ptr<ForegroundSampler> make_foreground_sampler();

}  // namespace tavrin
