#include <unistd.h>

#include <climits>
#include <string>

#include "platform/foreground_sampler.hpp"
#include "platform/linux/utf16_limits.hpp"
#include "platform/linux/x11_text_property.hpp"
#include "platform/linux/xcb_connection.hpp"

namespace tavrin {
namespace {

// The Windows title buffer: 512 units, 511 kept.
constexpr std::size_t kMaxTitleUnits = 511;

class X11ForegroundSampler : public ForegroundSampler {
  public:
    std::optional<ForegroundSample> sample() override {
        auto active_window_atom = x_.atom("_NET_ACTIVE_WINDOW");
        if (!active_window_atom) {
            return std::nullopt;
        }
        auto window = x_.property_u32(x_.root(), *active_window_atom, XCB_ATOM_WINDOW);
        if (!window || *window == XCB_NONE) {
            return std::nullopt;
        }
        std::string title = window_title(*window);
        auto pid = process_id(*window);
        if (!pid) {
            return std::nullopt;
        }
        auto image = image_file_name(*pid);
        if (!image) {
            return std::nullopt;
        }
        return ForegroundSample{std::move(*image), std::move(title)};
    }

  private:
    // Any client can write any number into _NET_WM_PID, so it only stands in where the server
    // cannot name the window's owner.
    std::optional<pid_t> process_id(xcb_window_t window) {
        if (auto owner = x_.owner_pid(window)) {
            return owner;
        }
        auto pid_atom = x_.atom("_NET_WM_PID");
        if (!pid_atom) {
            return std::nullopt;
        }
        auto pid = x_.property_u32(window, *pid_atom, XCB_ATOM_CARDINAL);
        if (!pid || *pid == 0) {
            return std::nullopt;
        }
        return static_cast<pid_t>(*pid);
    }

    // _NET_WM_NAME (UTF-8), else WM_NAME in its own encoding; no readable title is the empty
    // title.
    std::string window_title(xcb_window_t window) {
        std::string title;
        auto net_name = x_.atom("_NET_WM_NAME");
        auto utf8_string = x_.atom("UTF8_STRING");
        std::optional<std::string> text;
        if (net_name && utf8_string) {
            text = x_.property(window, *net_name, *utf8_string);
        }
        if (text) {
            title = platform::to_valid_utf8(*text);
        } else {
            xcb_atom_t type = XCB_ATOM_NONE;
            if (auto legacy = x_.property(window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, &type)) {
                title = platform::decode_text_property(encoding_of(type), *legacy);
            }
        }
        return platform::truncate_utf16(title, kMaxTitleUnits);
    }

    platform::TextEncoding encoding_of(xcb_atom_t type) {
        if (type == XCB_ATOM_STRING) {
            return platform::TextEncoding::String;
        }
        if (type == x_.atom("UTF8_STRING")) {
            return platform::TextEncoding::Utf8String;
        }
        if (type == x_.atom("COMPOUND_TEXT")) {
            return platform::TextEncoding::CompoundText;
        }
        return platform::TextEncoding::Other;
    }

    static std::optional<std::string> image_file_name(pid_t pid) {
        const std::string link = "/proc/" + std::to_string(pid) + "/exe";
        char path[PATH_MAX];
        const ssize_t length = readlink(link.c_str(), path, sizeof path);
        if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path) {
            return std::nullopt;
        }
        return platform::image_file_name(std::string_view(path, static_cast<std::size_t>(length)));
    }

    platform::XcbConnection x_;
};

}  // namespace

std::unique_ptr<ForegroundSampler> make_foreground_sampler() {
    return std::make_unique<X11ForegroundSampler>();
}

}  // namespace tavrin
