/*
 * Picks a save folder, derives a file name from the page's name and writes the bytes there,
 * opening only document types. save_directory asks the system for the Downloads candidate and the
 * temporary directory and falls back to the latter when the candidate is absent or nothing exists
 * there. save_and_open_document then names, writes and opens in that order, so nothing is written
 * under a refused name and nothing is opened unless it was written.
 */
#include "commands/document_saver.hpp"

#include "commands/file_name_rules.hpp"
#include "common/utf8_path.hpp"
#include "platform/documents.hpp"

namespace tavrin::commands {

std::filesystem::path choose_save_directory(const std::optional<std::filesystem::path>& candidate,
                                            bool candidate_exists,
                                            const std::filesystem::path& temporary) {
    return candidate && candidate_exists ? *candidate : temporary;
}

std::filesystem::path save_directory(platform::DocumentSystem& system) {
    const auto candidate = system.downloads_candidate();
    return choose_save_directory(candidate, candidate && system.entry_exists(*candidate),
                                 system.temporary_directory());
}

Result<std::string> save_and_open_document(platform::DocumentSystem& system,
                                           std::string_view filename,
                                           std::span<const std::uint8_t> bytes) {
    const auto directory = save_directory(system);
    // The name is fitted to the folder's byte limit and trailing-dot rule before it is checked;
    // "report.pdf. " on a system that drops trailing dots and blanks is saved and returned as
    // "report.pdf".
    const auto name = saved_file_name(filename, system.max_file_name_bytes(),
                                      system.drops_trailing_dots_and_blanks());
    if (!name) {
        return Failure{"Failed to create file: " + name.error()};
    }
    // The name has no separator left, so it stays one plain entry inside the directory.
    const std::filesystem::path path = directory / path_from_utf8(*name);
    if (auto written = system.write_document(path, bytes); !written) {
        return Failure{written.error()};
    }
    if (opens_with_default_application(*name)) {
        system.open_with_default_application(path);
    }
    return utf8_of(path);
}

}  // namespace tavrin::commands
