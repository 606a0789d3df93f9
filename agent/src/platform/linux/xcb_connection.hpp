#pragma once

#include <sys/types.h>
#include <xcb/xcb.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin::platform {

// One connection to the X server named by $DISPLAY, opened on first use and opened again
// after the server reported it broken.
class XcbConnection {
  public:
    // The live connection, or nullptr when no X server can be reached now.
    xcb_connection_t* get();
    xcb_window_t root() const { return root_; }

    std::optional<xcb_atom_t> atom(std::string_view name);

    // A window property's raw bytes; nullopt when the request fails or the property is absent.
    // `type` XCB_ATOM_ANY takes any type; the actual type goes to `actual_type` when given.
    std::optional<std::string> property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                        xcb_atom_t* actual_type = nullptr);

    // A 32-bit property's first value.
    std::optional<std::uint32_t> property_u32(xcb_window_t window, xcb_atom_t property,
                                              xcb_atom_t type);

    // The process ID the server itself holds for the client that made `window` (X-Resource
    // 1.2); nullopt when it cannot tell: no such extension, or a client it has no PID for (one
    // connected over TCP, say).
    std::optional<pid_t> owner_pid(xcb_window_t window);

  private:
    struct Disconnect {
        void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
    };
    std::unique_ptr<xcb_connection_t, Disconnect> connection_;
    xcb_window_t root_ = XCB_NONE;
};

}  // namespace tavrin::platform
