#include <climits>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <gio/gio.h>

#include "platform/documents.hpp"
#include "platform/linux/regular_file.hpp"
#include "platform/linux/user_dirs.hpp"

namespace tavrin::platform {
namespace {

std::optional<std::string> environment_variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// The user-dirs file is a few hundred bytes. It may be a link (dotfile managers make them),
// but a pipe, a device or a huge file there must not stall the window.
constexpr std::size_t max_user_dirs_bytes = 64 * 1024;

std::optional<std::string> user_dirs_content(const std::filesystem::path& path) {
    return read_regular_file(path, LinkRule::follow, max_user_dirs_bytes);
}

// The desktop's Downloads folder (XDG user dirs), files and default applications (GIO).
class DesktopDocuments final : public DocumentSystem {
  public:
    std::optional<std::filesystem::path> downloads_candidate() override;
    std::filesystem::path temporary_directory() override;
    std::size_t max_file_name_bytes() override { return NAME_MAX; }
    bool entry_exists(const std::filesystem::path& path) override;
    Result<void> write_document(const std::filesystem::path& path,
                                std::span<const std::uint8_t> bytes) override;
    void open_with_default_application(const std::filesystem::path& path) override;
};

}  // namespace

std::unique_ptr<DocumentSystem> make_document_system() {
    return std::make_unique<DesktopDocuments>();
}

std::optional<std::filesystem::path> DesktopDocuments::downloads_candidate() {
    return linux_desktop::download_folder(environment_variable, user_dirs_content);
}

std::filesystem::path DesktopDocuments::temporary_directory() {
    const auto tmpdir = environment_variable("TMPDIR");
    if (tmpdir && !tmpdir->empty() && tmpdir->front() == '/') {
        return *tmpdir;
    }
    return "/tmp";
}

bool DesktopDocuments::entry_exists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

Result<void> DesktopDocuments::write_document(const std::filesystem::path& path,
                                              std::span<const std::uint8_t> bytes) {
    // The temporary directory is shared with other users: never follow a planted link, never
    // hang on or write into a planted pipe or another's file, and keep a new file private.
    auto written = write_own_regular_file(path, bytes);
    if (!written) {
        const auto& failure = written.error();
        return fail((failure.step == RegularFileWriteFailure::Step::create
                         ? "Failed to create file: "
                         : "Failed to write file: ") +
                    system_error_text(failure.code));
    }
    return {};
}

std::string system_error_text(int code) {
    char buffer[256];
    // The GNU strerror_r returns the message, which may or may not live in `buffer`.
    const char* message = strerror_r(code, buffer, sizeof buffer);
    return std::string(message) + " (os error " + std::to_string(code) + ")";
}

void DesktopDocuments::open_with_default_application(const std::filesystem::path& path) {
    // The handler is chosen by the file's name alone, never by sniffing its content, and is
    // started directly with the path as one argument: no shell sees it.
    g_autofree gchar* content_type =
        g_content_type_guess(path.filename().c_str(), nullptr, 0, nullptr);
    g_autoptr(GAppInfo) handler = g_app_info_get_default_for_type(content_type, FALSE);
    if (!handler) {
        return;
    }
    g_autoptr(GFile) file = g_file_new_for_path(path.c_str());
    GList files = {file, nullptr, nullptr};
    g_app_info_launch(handler, &files, nullptr, nullptr);
}

}  // namespace tavrin::platform
