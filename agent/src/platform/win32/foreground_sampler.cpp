#include "platform/foreground_sampler.hpp"

#include "platform/win32/foreground_window.hpp"

namespace tavrin {
namespace {

class Win32ForegroundSampler final : public ForegroundSampler {
  public:
    std::optional<ForegroundSample> sample() override {
        return platform::win32::sample_foreground_window();
    }
};

}  // namespace

std::unique_ptr<ForegroundSampler> make_foreground_sampler() {
    return std::make_unique<Win32ForegroundSampler>();
}

}  // namespace tavrin
