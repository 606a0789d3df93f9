#include "shell/bridge_message.hpp"

#include <cstdint>
#include <utility>
#include <vector>

namespace tavrin::shell {
namespace {

using nlohmann::json;
using DomBuilder = nlohmann::detail::json_sax_dom_parser<json>;

constexpr std::string_view invalid_message = "invalid bridge message";

// Builds the message's tree through nlohmann's own DOM builder, with two differences: nesting
// beyond the limit stops the parse, and the array args.bytes collects plain bytes while every
// element is an integer 0 to 255.
class MessageBuilder {
  public:
    explicit MessageBuilder(json& root) : dom_(root, /*allow_exceptions=*/false) {}

    bool too_deep() const { return too_deep_; }

    bool null() { return settle() && dom_.null(); }
    bool boolean(bool value) { return settle() && dom_.boolean(value); }
    bool number_integer(json::number_integer_t value) {
        return settle() && dom_.number_integer(value);
    }
    bool number_unsigned(json::number_unsigned_t value) {
        if (collecting_ && value <= 255) {
            bytes_.push_back(static_cast<std::uint8_t>(value));
            return true;
        }
        return settle() && dom_.number_unsigned(value);
    }
    bool number_float(json::number_float_t value, const json::string_t& text) {
        return settle() && dom_.number_float(value, text);
    }
    bool string(json::string_t& value) { return settle() && dom_.string(value); }
    bool binary(json::binary_t& value) { return settle() && dom_.binary(value); }

    bool key(json::string_t& name) {
        bytes_member_next_ = args_open_ && depth_ == args_depth && name == "bytes";
        args_member_next_ = depth_ == 1 && name == "args";
        return dom_.key(name);
    }

    bool start_object(std::size_t length) {
        const bool args_member = args_member_next_;
        if (!settle() || !enter()) {
            return false;
        }
        args_open_ = args_open_ || args_member;
        return dom_.start_object(length);
    }
    bool end_object() {
        if (args_open_ && depth_ == args_depth) {
            args_open_ = false;
        }
        --depth_;
        return dom_.end_object();
    }

    bool start_array(std::size_t length) {
        const bool bytes_member = bytes_member_next_;
        if (!settle() || !enter()) {
            return false;
        }
        if (bytes_member) {
            collecting_ = true;
            bytes_.clear();
            return true;
        }
        return dom_.start_array(length);
    }
    bool end_array() {
        --depth_;
        if (collecting_) {
            collecting_ = false;
            json::binary_t taken(std::move(bytes_));
            bytes_ = {};
            return dom_.binary(taken);
        }
        return dom_.end_array();
    }

    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& error) {
        return dom_.parse_error(position, token, error);
    }

  private:
    // The depth of the members of args: {"args": {<here>}}.
    static constexpr std::size_t args_depth = 2;

    bool enter() {
        if (++depth_ > bridge_nesting_limit) {
            too_deep_ = true;
            return false;
        }
        return true;
    }

    void clear_pending() {
        bytes_member_next_ = false;
        args_member_next_ = false;
    }

    // Before any event that is not a byte: a byte array being collected turns back into an
    // ordinary array of the numbers seen so far, and the event goes on from there.
    bool settle() {
        clear_pending();
        if (!collecting_) {
            return true;
        }
        collecting_ = false;
        if (!dom_.start_array(static_cast<std::size_t>(-1))) {
            return false;
        }
        for (const auto byte : bytes_) {
            if (!dom_.number_unsigned(byte)) {
                return false;
            }
        }
        bytes_ = {};
        return true;
    }

    DomBuilder dom_;
    std::size_t depth_ = 0;
    bool too_deep_ = false;
    bool args_open_ = false;
    bool args_member_next_ = false;
    bool bytes_member_next_ = false;
    bool collecting_ = false;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace

Result<BridgeRequest> read_bridge_message(std::string_view text) {
    // The library's lexer takes a NUL byte for the end of the input; JSON text never holds one.
    if (text.find('\0') != std::string_view::npos) {
        return fail(std::string(invalid_message));
    }
    json root;
    MessageBuilder builder(root);
    const bool parsed = json::sax_parse(text.begin(), text.end(), &builder);
    if (builder.too_deep()) {
        return fail(std::string(invalid_message) + ": nested more than " +
                    std::to_string(bridge_nesting_limit) + " levels deep");
    }
    if (!parsed || !root.is_object()) {
        return fail(std::string(invalid_message));
    }
    const auto name = root.find("cmd");
    if (name == root.end() || !name->is_string()) {
        return fail(std::string(invalid_message));
    }
    BridgeRequest request{std::move(name->get_ref<std::string&>()), json::object()};
    if (const auto args = root.find("args"); args != root.end()) {
        request.args = std::move(*args);
    }
    return request;
}

}  // namespace tavrin::shell
