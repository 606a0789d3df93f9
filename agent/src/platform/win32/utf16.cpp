/*
 * Converts UTF-16 text to UTF-8 and checks whether UTF-16 text is well formed. Both walk the units
 * the same way: a high surrogate followed by a low one is taken as one pair, and any other
 * surrogate is unpaired. The conversion turns an unpaired surrogate into U+FFFD, and the check
 * fails on it.
 */
#include "platform/win32/utf16.hpp"

#include <cstdint>

namespace tavrin::platform::win32 {
namespace {

constexpr char32_t replacement_character = 0xFFFD;

bool is_high_surrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool is_low_surrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The number of bytes follows the code point's range: one byte below 0x80, then two, three, or
// four from 0x10000 up. The lead byte carries a length mark in its high bits, and each following
// byte carries 6 payload bits under 0x80.
void append_utf8(std::string& out, char32_t code_point) {
    if (code_point < 0x80) {
        out += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        out += static_cast<char>(0xC0 | (code_point >> 6));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        out += static_cast<char>(0xE0 | (code_point >> 12));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code_point >> 18));
        out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    }
}

}  // namespace

std::string utf16_to_utf8_lossy(std::wstring_view text) {
    std::string out;
    // One byte per unit is enough for ASCII. Other text makes the string grow past this size.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Each unit is read as an unsigned 16-bit value, so the range tests below see 0 to 0xFFFF.
        const char32_t unit = static_cast<std::uint16_t>(text[i]);
        if (is_high_surrogate(unit) && i + 1 < text.size() &&
            is_low_surrogate(static_cast<std::uint16_t>(text[i + 1]))) {
            const char32_t low = static_cast<std::uint16_t>(text[++i]);
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is written
            // as F0 9F 98 80.
            append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
            append_utf8(out, replacement_character);
        } else {
            append_utf8(out, unit);
        }
    }
    return out;
}

bool is_valid_utf16(std::wstring_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = static_cast<std::uint16_t>(text[i]);
        if (is_high_surrogate(unit) && i + 1 < text.size() &&
            is_low_surrogate(static_cast<std::uint16_t>(text[i + 1]))) {
            ++i;
        } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
            return false;
        }
    }
    return true;
}

}  // namespace tavrin::platform::win32
