/*
 * Decides where downloads are placed and gives each one a name that is free. The save folder and
 * name byte limit come from the document system, and stale private folders are swept from the
 * downloads and temporary places. A staged file is moved in under the first numbered name that
 * passes the name rules and is not taken. The move never replaces an existing file.
 */
#include "shell/download_placement.hpp"

#include <cerrno>

#include "commands/document_saver.hpp"
#include "commands/file_name_rules.hpp"
#include "common/utf8_path.hpp"
#include "platform/documents.hpp"
#include "platform/linux/download_files.hpp"
#include "platform/linux/private_folder.hpp"

namespace tavrin::shell {
namespace {

// Numbered names tried before the download is given up.
constexpr int name_attempts = 1000;

}  // namespace

DownloadFolder download_folder() {
    const auto documents = platform::make_document_system();
    return {commands::save_directory(*documents), documents->max_file_name_bytes()};
}

// The downloads folder is listed first, when one is found, and the temporary folder is always
// listed last.
std::vector<std::filesystem::path> download_places() {
    const auto documents = platform::make_document_system();
    std::vector<std::filesystem::path> places;
    if (auto candidate = documents->downloads_candidate()) {
        places.push_back(std::move(*candidate));
    }
    places.push_back(documents->temporary_directory());
    return places;
}

void sweep_stale_downloads() {
    for (const auto& place : download_places()) {
        platform::sweep_stale_private_folders(place);
    }
}

// Each attempt checks whether a name is free by trying the move itself. That way, a file that
// appears between a check and the move cannot be overwritten. The limit gives at most 1000 tries,
// numbers 0 to 999.
Result<std::filesystem::path> move_in_under_a_free_name(const std::filesystem::path& staged,
                                                        const std::filesystem::path& directory,
                                                        std::string_view name,
                                                        std::size_t max_name_bytes) {
    for (int n = 0; n < name_attempts; ++n) {
        const auto numbered = commands::numbered_file_name(name, n, max_name_bytes);
        // Shortening can make a name the rules refuse ("COM1é.…" cut to "COM1.…"): the next
        // numbered name is tried, as for a name that is taken.
        if (commands::file_name_refusal(numbered)) {
            continue;
        }
        const auto target = directory / path_from_utf8(numbered);
        auto moved = platform::move_without_replacing(staged, target);
        if (moved) {
            return target;
        }
        // Only a taken name moves on to the next number. Any other system error ends the attempt
        // with that error's text.
        if (moved.error() != EEXIST) {
            return fail(platform::system_error_text(moved.error()));
        }
    }
    // When all 1000 names are taken or refused, the failure is reported as an already-existing
    // file.
    return fail(platform::system_error_text(EEXIST));
}

}  // namespace tavrin::shell
