#include "shell/download_placement.hpp"

#include <cerrno>

#include "commands/document_saver.hpp"
#include "commands/file_name_rules.hpp"
#include "platform/documents.hpp"
#include "platform/linux/download_files.hpp"

namespace tavrin::shell {
namespace {

// Numbered names tried before the download is given up.
constexpr int name_attempts = 1000;

std::filesystem::path path_from_utf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace

DownloadFolder download_folder() {
    const auto documents = platform::make_document_system();
    const auto candidate = documents->downloads_candidate();
    return {
        commands::choose_save_directory(candidate, candidate && documents->entry_exists(*candidate),
                                        documents->temporary_directory()),
        documents->max_file_name_bytes()};
}

Result<std::filesystem::path> move_in_under_a_free_name(const std::filesystem::path& staged,
                                                        const std::filesystem::path& directory,
                                                        std::string_view name,
                                                        std::size_t max_name_bytes) {
    for (int n = 0; n < name_attempts; ++n) {
        const auto target =
            directory / path_from_utf8(commands::numbered_file_name(name, n, max_name_bytes));
        auto moved = platform::move_without_replacing(staged, target);
        if (moved) {
            return target;
        }
        if (moved.error() != EEXIST) {
            return fail(platform::system_error_text(moved.error()));
        }
    }
    return fail(platform::system_error_text(EEXIST));
}

}  // namespace tavrin::shell
