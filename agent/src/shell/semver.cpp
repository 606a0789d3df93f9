/*
 * Parses a semantic version strictly, taking parts off from the right. First comes the build after
 * the first "+", then the pre-release after the first "-" in what remains, and last exactly three
 * dot-separated numbers. Each part is checked by valid_identifiers or number, and any failure
 * makes the whole result nullopt.
 */
#include "shell/semver.hpp"

#include <cctype>
#include <charconv>
#include <limits>

namespace tavrin::shell {
namespace {

bool all_digits(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

// Leading zeros are refused ("01" fails, "0" passes); from_chars reports a value too large for 64
// bits as an error, which also gives nullopt.
std::optional<std::uint64_t> number(std::string_view text) {
    if (!all_digits(text) || (text.size() > 1 && text.front() == '0')) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Dot-separated identifiers of [0-9A-Za-z-]; numeric ones in a pre-release have no leading zero.
bool valid_identifiers(std::string_view text, bool pre_release) {
    // An empty text, a leading or trailing dot, or ".." gives an empty part and fails. Example:
    // "alpha.01" fails as a pre-release but passes as a build.
    std::size_t start = 0;
    while (true) {
        const auto dot = text.find('.', start);
        const auto part = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (part.empty()) {
            return false;
        }
        for (const char c : part) {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') {
                return false;
            }
        }
        if (pre_release && all_digits(part) && part.size() > 1 && part.front() == '0') {
            return false;
        }
        if (dot == std::string_view::npos) {
            return true;
        }
        start = dot + 1;
    }
}

}  // namespace

std::optional<SemVer> parse_semver(std::string_view text) {
    SemVer version;
    if (const auto plus = text.find('+'); plus != std::string_view::npos) {
        version.build = std::string(text.substr(plus + 1));
        if (!valid_identifiers(version.build, false)) {
            return std::nullopt;
        }
        text = text.substr(0, plus);
    }
    if (const auto dash = text.find('-'); dash != std::string_view::npos) {
        version.pre_release = std::string(text.substr(dash + 1));
        if (!valid_identifiers(version.pre_release, true)) {
            return std::nullopt;
        }
        text = text.substr(0, dash);
    }
    const auto first = text.find('.');
    const auto second = first == std::string_view::npos ? first : text.find('.', first + 1);
    // This also covers a missing first dot, since second is then npos.
    if (second == std::string_view::npos) {
        return std::nullopt;
    }
    const auto major = number(text.substr(0, first));
    const auto minor = number(text.substr(first + 1, second - first - 1));
    const auto patch = number(text.substr(second + 1));
    if (!major || !minor || !patch) {
        return std::nullopt;
    }
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;
    return version;
}

}  // namespace tavrin::shell
