#include "platform/linux/xcb_connection.hpp"

#include <xcb/res.h>

#include <cstdlib>
#include <cstring>

namespace tavrin::platform {
namespace {

template <class Reply>
struct FreeReply {
    void operator()(Reply* reply) const { std::free(reply); }
};
template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply<Reply>>;

}  // namespace

xcb_connection_t* XcbConnection::get() {
    if (connection_ && !xcb_connection_has_error(connection_.get())) {
        return connection_.get();
    }
    connection_.reset();
    int screen_number = 0;
    xcb_connection_t* opened = xcb_connect(nullptr, &screen_number);
    if (xcb_connection_has_error(opened)) {
        xcb_disconnect(opened);
        return nullptr;
    }
    connection_.reset(opened);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(opened));
    for (int i = 0; i < screen_number && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        connection_.reset();
        return nullptr;
    }
    root_ = screens.data->root;
    return opened;
}

std::optional<xcb_atom_t> XcbConnection::atom(std::string_view name) {
    xcb_connection_t* c = get();
    if (c == nullptr) {
        return std::nullopt;
    }
    ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
    if (!reply || reply->atom == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    return reply->atom;
}

std::optional<std::string> XcbConnection::property(xcb_window_t window, xcb_atom_t property,
                                                   xcb_atom_t type, xcb_atom_t* actual_type) {
    xcb_connection_t* c = get();
    if (c == nullptr) {
        return std::nullopt;
    }
    // Up to 64 KiB of property data: far more than any title buffer keeps.
    xcb_generic_error_t* error = nullptr;
    ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, type, 0, 16384), &error));
    std::free(error);
    if (!reply || reply->type == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    if (type != XCB_ATOM_ANY && reply->type != type) {
        return std::nullopt;
    }
    if (actual_type != nullptr) {
        *actual_type = reply->type;
    }
    const int length = xcb_get_property_value_length(reply.get());
    const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return std::string(data, static_cast<std::size_t>(length < 0 ? 0 : length));
}

std::optional<std::uint32_t> XcbConnection::property_u32(xcb_window_t window, xcb_atom_t property,
                                                         xcb_atom_t type) {
    auto bytes = this->property(window, property, type);
    if (!bytes || bytes->size() < sizeof(std::uint32_t)) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    std::memcpy(&value, bytes->data(), sizeof value);
    return value;
}

std::optional<pid_t> XcbConnection::owner_pid(xcb_window_t window) {
    xcb_connection_t* c = get();
    if (c == nullptr) {
        return std::nullopt;
    }
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_res_id);
    if (extension == nullptr || extension->present == 0) {
        return std::nullopt;
    }
    // Any resource ID names the client that created it.
    const xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    xcb_generic_error_t* error = nullptr;
    ReplyPtr<xcb_res_query_client_ids_reply_t> reply(
        xcb_res_query_client_ids_reply(c, xcb_res_query_client_ids(c, 1, &spec), &error));
    std::free(error);
    if (!reply) {
        return std::nullopt;
    }
    for (auto ids = xcb_res_query_client_ids_ids_iterator(reply.get()); ids.rem > 0;
         xcb_res_client_id_value_next(&ids)) {
        if ((ids.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) != 0 &&
            xcb_res_client_id_value_value_length(ids.data) == 1) {
            const auto pid = static_cast<pid_t>(*xcb_res_client_id_value_value(ids.data));
            if (pid > 0) {
                return pid;
            }
        }
    }
    return std::nullopt;
}

}  // namespace tavrin::platform
