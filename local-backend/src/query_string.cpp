/*
 * Decodes URL query strings into ordered key-value pairs and checks byte strings for well-formed
 * UTF-8.
 */
#include "query_string.hpp"

#include <algorithm>
#include <cstdint>

#include "common/percent_decode.hpp"

namespace tavrin::backend {

namespace {

// A query component: "+" stands for a blank, then %XX sequences are decoded.
std::string decode_component(std::string_view text) {
    // Plus signs are replaced before percent-decoding, so "%2B" still comes out as a literal '+'.
    std::string plus_as_blank(text);
    std::replace(plus_as_blank.begin(), plus_as_blank.end(), '+', ' ');
    return percent_decode(plus_as_blank);
}

}  // namespace

QueryParams parse_query_string(std::string_view query) {
    QueryParams params;
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        // Empty pairs from "&&" or a trailing '&' are skipped; for example "a=1&&b" gives (a, 1)
        // and (b, empty).
        if (pair.empty()) {
            continue;
        }
        // Only the first '=' splits the pair, so "k=x=y" gives key k and value "x=y".
        const std::size_t eq = pair.find('=');
        if (eq == std::string_view::npos) {
            params.emplace_back(decode_component(pair), std::string{});
        } else {
            params.emplace_back(decode_component(pair.substr(0, eq)),
                                decode_component(pair.substr(eq + 1)));
        }
    }
    return params;
}

bool is_valid_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            // Continuation bytes (0x80 to 0xBF) and bytes from 0xF8 up cannot start a sequence.
            return false;
        }
        // The last continuation byte sits at i + extra, which must fall inside the text.
        if (i + extra >= text.size()) {
            return false;
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // Rejects overlong forms, such as C0 80 decoding to 0, which is below the two-byte minimum
        // of 0x80. Also rejects values past U+10FFFF and UTF-16 surrogates.
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

}  // namespace tavrin::backend
