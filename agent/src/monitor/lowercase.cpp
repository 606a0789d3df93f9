#include "monitor/lowercase.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace tavrin::monitor {

std::string to_lower(std::string_view text) {
    bool ascii_lower = true;
    for (unsigned char c : text) {
        if (c >= 0x80 || (c >= 'A' && c <= 'Z')) {
            ascii_lower = false;
            break;
        }
    }
    if (ascii_lower) {
        return std::string(text);
    }
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    unicode.toLower(icu::Locale::getRoot());
    std::string lowered;
    unicode.toUTF8String(lowered);
    return lowered;
}

}  // namespace tavrin::monitor
