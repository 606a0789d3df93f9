#include <unistd.h>

#include "platform/documents.hpp"
#include "platform/linux/regular_file.hpp"
#include "platform/plain_files.hpp"

namespace tavrin::platform {
namespace {

// Our own files hold a few dozen bytes; anything far larger was not written by us, and reading
// it whole would stall the window.
constexpr std::size_t max_plain_file_bytes = 64 * 1024;

}  // namespace

std::optional<std::string> read_plain_file(const std::filesystem::path& path) {
    return read_regular_file(path, LinkRule::refuse, max_plain_file_bytes);
}

Result<void> replace_plain_file(const std::filesystem::path& path,
                                std::span<const std::uint8_t> bytes) {
    if (auto written = write_own_regular_file(path, bytes); !written) {
        return fail(system_error_text(written.error().code));
    }
    return {};
}

bool delete_plain_file(const std::filesystem::path& path) {
    // The file's mode never blocks unlink here (the folder's does), so there is nothing to lift.
    return ::unlink(path.c_str()) == 0;
}

}  // namespace tavrin::platform
