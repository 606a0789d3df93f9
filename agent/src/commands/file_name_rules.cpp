#include "commands/file_name_rules.hpp"

#include <algorithm>
#include <array>

namespace tavrin::commands {
namespace {

constexpr std::string_view replaced_characters = "/\\*:?\"<>|";

std::string ascii_lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return lower;
}

// Windows also reads the superscript digits ¹ ² ³ as port numbers (COM¹ is a port).
bool is_port_number(std::string_view digit) {
    return (digit.size() == 1 && digit[0] >= '1' && digit[0] <= '9') || digit == "\u00b9" ||
           digit == "\u00b2" || digit == "\u00b3";
}

// CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM1-9, LPT1-9 (and COM¹-³, LPT¹-³) name devices on
// Windows, also with an extension ("NUL.txt") and with blanks before it ("CON .txt").
bool is_reserved_device_name(std::string_view name) {
    std::string_view stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ') {
        stem.remove_suffix(1);
    }
    const std::string lower = ascii_lower(stem);
    if (lower == "con" || lower == "prn" || lower == "aux" || lower == "nul" || lower == "conin$" ||
        lower == "conout$") {
        return true;
    }
    return (lower.starts_with("com") || lower.starts_with("lpt")) &&
           is_port_number(std::string_view(lower).substr(3));
}

// The longest start of `text` within `max_bytes` that does not split a UTF-8 character.
std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes) {
    if (text.size() <= max_bytes) {
        return text;
    }
    std::size_t end = max_bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end);
}

}  // namespace

std::string sanitize_file_name(std::string_view name) {
    std::string sanitized(name);
    for (char& c : sanitized) {
        if (replaced_characters.find(c) != std::string_view::npos) {
            c = '_';
        }
    }
    return sanitized;
}

std::optional<std::string> file_name_refusal(std::string_view name) {
    if (name.empty()) {
        return "the file name is empty";
    }
    if (name.find_first_not_of(". ") == std::string_view::npos) {
        return "the file name consists only of dots and blanks";
    }
    if (std::any_of(name.begin(), name.end(), [](unsigned char c) { return c < 0x20; })) {
        return "the file name contains a control character";
    }
    if (is_reserved_device_name(name)) {
        return "the file name is a reserved device name";
    }
    return std::nullopt;
}

Result<std::string> download_file_name(std::string_view suggested) {
    std::string name;
    for (const char c : suggested) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f) {
            name += c;
        }
    }
    name = sanitize_file_name(name);
    if (auto refusal = file_name_refusal(name)) {
        return fail(*refusal);
    }
    return name;
}

std::string numbered_file_name(std::string_view name, int n, std::size_t max_bytes) {
    const std::string number = n == 0 ? "" : " (" + std::to_string(n) + ")";
    const auto dot = name.rfind('.');
    const auto split = dot == std::string_view::npos || dot == 0 ? name.size() : dot;
    std::string_view stem = name.substr(0, split);
    std::string_view extension = name.substr(split);
    const auto room_for_stem = [&] {
        return max_bytes > number.size() + extension.size()
                   ? max_bytes - number.size() - extension.size()
                   : 0;
    };
    // An extension that would leave nothing of the stem is cut with it: the name keeps its start
    // rather than become a bare extension (a hidden ".xxx" file on Linux).
    if (utf8_prefix(stem, room_for_stem()).empty()) {
        stem = name;
        extension = {};
    }
    return std::string(utf8_prefix(stem, room_for_stem())) + number + std::string(extension);
}

std::string shorten_file_name(std::string_view name, std::size_t max_bytes) {
    return numbered_file_name(name, 0, max_bytes);
}

std::string without_trailing_dots_and_blanks(std::string_view name) {
    const auto last = name.find_last_not_of(". ");
    return std::string(name.substr(0, last == std::string_view::npos ? 0 : last + 1));
}

Result<std::string> saved_file_name(std::string_view filename, std::size_t max_bytes,
                                    bool drops_trailing_dots_and_blanks) {
    // A name the folder's file system cannot take is shortened rather than refused: the page's
    // names are valid on the desktop they come from.
    std::string name = shorten_file_name(sanitize_file_name(filename), max_bytes);
    if (drops_trailing_dots_and_blanks) {
        name = without_trailing_dots_and_blanks(name);
    }
    if (auto refusal = file_name_refusal(name)) {
        return fail(*refusal);
    }
    return name;
}

bool opens_with_default_application(std::string_view name) {
    static constexpr std::array<std::string_view, 19> document_types = {
        "pdf",  "txt", "csv",  "rtf", "odt", "ods",  "odp", "doc", "docx", "xls",
        "xlsx", "ppt", "pptx", "png", "jpg", "jpeg", "gif", "bmp", "webp"};
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) {
        return false;
    }
    const std::string extension = ascii_lower(name.substr(dot + 1));
    return std::find(document_types.begin(), document_types.end(), extension) !=
           document_types.end();
}

}  // namespace tavrin::commands
