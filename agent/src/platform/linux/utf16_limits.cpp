#include "platform/linux/utf16_limits.hpp"

#include <cstdint>

namespace tavrin::platform {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Decodes one scalar value at `pos`; on invalid input returns nullopt and the number of bytes
// forming the maximal invalid subpart (at least 1) in `length`.
std::optional<char32_t> decode(std::string_view text, std::size_t pos, std::size_t& length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
    const unsigned char lead = byte(0);
    length = 1;
    if (lead < 0x80) {
        return lead;
    }
    std::size_t needed;
    char32_t value;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        needed = 1;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        needed = 2;
        value = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        needed = 3;
        value = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return std::nullopt;
    }
    for (std::size_t i = 1; i <= needed; ++i) {
        if (pos + i >= text.size()) {
            return std::nullopt;
        }
        const unsigned char c = byte(i);
        const unsigned char min = i == 1 ? low : 0x80;
        const unsigned char max = i == 1 ? high : 0xBF;
        if (c < min || c > max) {
            return std::nullopt;
        }
        value = (value << 6) | (c & 0x3F);
        length = i + 1;
    }
    return value;
}

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::string to_valid_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t pos = 0; pos < bytes.size();) {
        std::size_t length = 1;
        if (auto cp = decode(bytes, pos, length)) {
            out.append(bytes.substr(pos, length));
        } else {
            out += kReplacement;
        }
        pos += length;
    }
    return out;
}

std::size_t utf16_length(std::string_view utf8) {
    std::size_t units = 0;
    for (std::size_t pos = 0; pos < utf8.size();) {
        std::size_t length = 1;
        auto cp = decode(utf8, pos, length);
        units += cp && *cp >= 0x10000 ? 2 : 1;
        pos += length;
    }
    return units;
}

std::string truncate_utf16(std::string_view utf8, std::size_t max_units) {
    std::string out;
    std::size_t units = 0;
    for (std::size_t pos = 0; pos < utf8.size() && units < max_units;) {
        std::size_t length = 1;
        auto cp = decode(utf8, pos, length);
        if (!cp) {
            out += kReplacement;
            units += 1;
        } else if (*cp >= 0x10000) {
            if (units + 2 > max_units) {
                out += kReplacement;  // only the high surrogate would fit
                units += 1;
            } else {
                append_utf8(out, *cp);
                units += 2;
            }
        } else {
            append_utf8(out, *cp);
            units += 1;
        }
        pos += length;
    }
    return out;
}

std::string final_path_component(std::string_view path) {
    const auto separator = path.find_last_of("/\\");
    return std::string(separator == std::string_view::npos ? path : path.substr(separator + 1));
}

std::optional<std::string> image_file_name(std::string_view path) {
    const std::string utf8 = to_valid_utf8(path);
    if (utf16_length(utf8) > kMaxImagePathUnits) {
        return std::nullopt;
    }
    return final_path_component(utf8);
}

}  // namespace tavrin::platform
