#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace tavrin::commands {

// Replaces each of / \ * : ? " < > | by "_"; every other character stays, so the name keeps
// its length.
std::string sanitize_file_name(std::string_view name);

// Why a sanitised name cannot be saved as one plain file in the save directory (the empty name,
// dots and blanks only, a reserved device name, a control character), or nullopt when it can.
std::optional<std::string> file_name_refusal(std::string_view name);

// The name under which a browser download of the page is saved: control characters removed,
// then sanitised and checked like a saved document's name. The error names the refusal.
Result<std::string> download_file_name(std::string_view suggested);

// The n-th alternative for a name that is taken: "report (1).pdf", "report (2).pdf", ...; the
// name itself for n = 0. A name without an extension, or with only a leading dot, gets the
// number at its end (".hidden (1)"). A result over `max_bytes` loses the end of its stem, on a
// UTF-8 character boundary, and keeps its number and extension; an extension that would leave
// nothing of the stem is cut with it, so the name never loses its start.
std::string numbered_file_name(std::string_view name, int n, std::size_t max_bytes = SIZE_MAX);

// The name shortened to at most `max_bytes` as above (the name itself when it fits).
std::string shorten_file_name(std::string_view name, std::size_t max_bytes);

// The name as a file system that drops a name's trailing dots and blanks (Windows) stores it:
// "report.pdf. " is stored, and found again, as "report.pdf".
std::string without_trailing_dots_and_blanks(std::string_view name);

// The name under which a document the page calls `filename` is saved: sanitised, shortened to
// `max_bytes`, as the file system stores it, and only then checked, so that the name on disk is
// the one that passed. The error names why the name is refused.
Result<std::string> saved_file_name(std::string_view filename, std::size_t max_bytes,
                                    bool drops_trailing_dots_and_blanks);

// Whether a saved file of this name is a document, image or text type that may be opened with
// its default application. Anything else (programs, scripts, shortcuts, installers) is only saved.
bool opens_with_default_application(std::string_view name);

}  // namespace tavrin::commands
