#include <xcb/screensaver.h>

#include <cstdlib>
#include <ctime>

#include "platform/idle_source.hpp"
#include "platform/linux/xcb_connection.hpp"

namespace tavrin {
namespace {

// Milliseconds since boot, suspend included, cut to 32 bits like the Windows tick count.
std::uint32_t tick_count() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const auto ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                    static_cast<std::uint64_t>(now.tv_nsec) / 1'000'000u;
    return static_cast<std::uint32_t>(ms);
}

// The X server's time since the last input (XScreenSaver extension), expressed as the pair of
// a last-input tick and the current tick count.
class X11IdleSource : public IdleSource {
  public:
    std::optional<InputTicks> read() override {
        xcb_connection_t* c = x_.get();
        if (c == nullptr) {
            return std::nullopt;
        }
        const xcb_query_extension_reply_t* extension =
            xcb_get_extension_data(c, &xcb_screensaver_id);
        if (extension == nullptr || !extension->present) {
            return std::nullopt;
        }
        xcb_screensaver_query_info_reply_t* reply =
            xcb_screensaver_query_info_reply(c, xcb_screensaver_query_info(c, x_.root()), nullptr);
        if (reply == nullptr) {
            return std::nullopt;
        }
        const std::uint32_t idle_ms = reply->ms_since_user_input;
        std::free(reply);
        const std::uint32_t now = tick_count();
        return InputTicks{static_cast<std::uint32_t>(now - idle_ms), now};
    }

  private:
    platform::XcbConnection x_;
};

}  // namespace

std::unique_ptr<IdleSource> make_idle_source() {
    return std::make_unique<X11IdleSource>();
}

}  // namespace tavrin
