#include "json/strict_parse.hpp"

#include <cmath>
#include <vector>

#include "json/describe.hpp"

namespace tavrin::json {
namespace {

using nlohmann::json;

// Builds the value like the library's own DOM builder, but stops at the first duplicate key.
class StrictBuilder : public nlohmann::json_sax<json> {
  public:
    json root;
    std::string error;

    bool null() override { return put(json(nullptr)); }
    bool boolean(bool value) override { return put(json(value)); }
    bool number_integer(number_integer_t value) override { return put(json(value)); }
    bool number_unsigned(number_unsigned_t value) override { return put(json(value)); }
    bool number_float(number_float_t value, const string_t&) override {
        if (!std::isfinite(value)) {
            error = "number out of range";
            return false;
        }
        return put(json(value));
    }
    bool string(string_t& value) override { return put(json(std::move(value))); }
    bool binary(binary_t&) override {
        error = "binary values are not JSON";
        return false;
    }

    bool start_object(std::size_t) override {
        json* object = put_container(json::object());
        stack_.push_back(object);
        return true;
    }
    bool key(string_t& name) override {
        json& object = *stack_.back();
        if (object.contains(name)) {
            error = duplicate_field(name);
            return false;
        }
        pending_slot_ = &object[name];
        return true;
    }
    bool end_object() override {
        stack_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override {
        json* array = put_container(json::array());
        stack_.push_back(array);
        return true;
    }
    bool end_array() override {
        stack_.pop_back();
        return true;
    }

    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& failure) override {
        error = failure.what();
        // Drop the library's "[json.exception.parse_error.101] " prefix.
        if (auto bracket = error.find("] ");
            error.starts_with("[json.exception") && bracket != std::string::npos) {
            error.erase(0, bracket + 2);
        }
        return false;
    }

  private:
    std::vector<json*> stack_;
    json* pending_slot_ = nullptr;

    json* put_container(json value) {
        if (stack_.empty()) {
            root = std::move(value);
            return &root;
        }
        json& parent = *stack_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        *pending_slot_ = std::move(value);
        return pending_slot_;
    }

    bool put(json value) {
        put_container(std::move(value));
        return true;
    }
};

}  // namespace

Result<json> parse_strict(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) {
        return fail("expected value at line 1 column 1");
    }
    // The library's lexer takes a NUL byte for the end of the input; JSON text never holds one.
    if (text.find('\0') != std::string_view::npos) {
        return fail("invalid NUL byte in JSON text");
    }
    StrictBuilder builder;
    const bool ok = json::sax_parse(text.begin(), text.end(), &builder, json::input_format_t::json,
                                    /*strict=*/true,
                                    /*ignore_comments=*/false);
    if (!ok) {
        return fail(builder.error.empty() ? std::string("invalid JSON") : builder.error);
    }
    return std::move(builder.root);
}

}  // namespace tavrin::json
