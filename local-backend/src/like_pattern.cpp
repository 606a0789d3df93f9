/*
 * Matches text against a PostgreSQL-style LIKE pattern. Both strings are first split into UTF-8
 * code points. The pattern then becomes literal, single-character and run tokens, which are walked
 * against the text. Literals compare byte for byte per code point, so matching is case-sensitive.
 */
#include "like_pattern.hpp"

#include <vector>

namespace tavrin::backend {

namespace {

// Byte length of the UTF-8 sequence that starts with `lead` (1 for stray bytes).
std::size_t sequence_length(unsigned char lead) {
    // Only the lead byte decides the length; continuation bytes are not examined.
    if (lead >= 0xF0) {
        return 4;
    }
    if (lead >= 0xE0) {
        return 3;
    }
    if (lead >= 0xC0) {
        return 2;
    }
    return 1;
}

std::vector<std::string_view> code_points(std::string_view text) {
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = sequence_length(static_cast<unsigned char>(text[i]));
        // A sequence cut off at the end of the text is kept as a shorter piece rather than read
        // past the end.
        if (i + n > text.size()) {
            n = text.size() - i;
        }
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

struct Token {
    enum Kind { Literal, AnyOne, AnyRun } kind;
    std::string_view literal;
};

}  // namespace

bool like_matches(std::string_view text, std::string_view pattern) {
    std::vector<Token> tokens;
    const auto pattern_points = code_points(pattern);
    for (std::size_t i = 0; i < pattern_points.size(); ++i) {
        const std::string_view p = pattern_points[i];
        // A backslash as the last pattern character has nothing to escape and falls through to
        // become a literal backslash.
        if (p == "\\" && i + 1 < pattern_points.size()) {
            tokens.push_back({Token::Literal, pattern_points[++i]});
        } else if (p == "%") {
            tokens.push_back({Token::AnyRun, {}});
        } else if (p == "_") {
            tokens.push_back({Token::AnyOne, {}});
        } else {
            tokens.push_back({Token::Literal, p});
        }
    }
    const auto chars = code_points(text);
    // Greedy matching with one backtrack point per "%" (linear in practice, no recursion).
    std::size_t t = 0, c = 0;
    std::size_t star_token = std::string_view::npos, star_char = 0;
    while (c < chars.size()) {
        if (t < tokens.size() && tokens[t].kind == Token::AnyRun) {
            star_token = t++;
            star_char = c;
        } else if (t < tokens.size() &&
                   (tokens[t].kind == Token::AnyOne || tokens[t].literal == chars[c])) {
            ++t;
            ++c;
        } else if (star_token != std::string_view::npos) {
            t = star_token + 1;
            c = ++star_char;
        } else {
            return false;
        }
    }
    // The text is used up here, so only trailing '%' tokens may remain; an empty pattern therefore
    // matches only empty text.
    while (t < tokens.size() && tokens[t].kind == Token::AnyRun) {
        ++t;
    }
    return t == tokens.size();
}

}  // namespace tavrin::backend
