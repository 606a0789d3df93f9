#include "commands/document_saver.hpp"

#include "commands/file_name_rules.hpp"
#include "platform/documents.hpp"

namespace tavrin::commands {
namespace {

std::filesystem::path path_from_utf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace

std::filesystem::path choose_save_directory(const std::optional<std::filesystem::path>& candidate,
                                            bool candidate_exists,
                                            const std::filesystem::path& temporary) {
    return candidate && candidate_exists ? *candidate : temporary;
}

Result<std::string> save_and_open_document(platform::DocumentSystem& system,
                                           std::string_view filename,
                                           std::span<const std::uint8_t> bytes) {
    const auto candidate = system.downloads_candidate();
    const bool candidate_exists = candidate && system.entry_exists(*candidate);
    const auto directory =
        choose_save_directory(candidate, candidate_exists, system.temporary_directory());

    // A name the save folder's file system cannot take is shortened rather than refused: the
    // page's names are valid on the desktop they come from.
    const std::string name =
        shorten_file_name(sanitize_file_name(filename), system.max_file_name_bytes());
    if (auto refusal = file_name_refusal(name)) {
        return Failure{"Failed to create file: " + *refusal};
    }
    // The name has no separator left, so it stays one plain entry inside the directory.
    const std::filesystem::path path = directory / path_from_utf8(name);
    if (auto written = system.write_document(path, bytes); !written) {
        return Failure{written.error()};
    }
    if (opens_with_default_application(name)) {
        system.open_with_default_application(path);
    }
    const auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace tavrin::commands
