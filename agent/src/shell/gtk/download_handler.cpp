#include "shell/gtk/download_handler.hpp"

#include <filesystem>
#include <string>

#include "commands/file_name_rules.hpp"
#include "platform/linux/download_files.hpp"
#include "shell/callback_guard.hpp"
#include "shell/download_placement.hpp"

namespace tavrin::shell {
namespace {

constexpr const char* pending_key = "tavrin-pending-download";

// One download between its destination and its end; its staging folder goes with it.
class PendingDownload {
  public:
    PendingDownload(std::filesystem::path directory, std::filesystem::path staging,
                    std::string name)
        : directory_(std::move(directory)), staging_(std::move(staging)), name_(std::move(name)) {}
    PendingDownload(const PendingDownload&) = delete;
    PendingDownload& operator=(const PendingDownload&) = delete;
    ~PendingDownload() { platform::remove_staging_folder(staging_); }

    // The engine writes here, under a fixed name of our own.
    std::filesystem::path staged_file() const { return staging_ / "download"; }
    void mark_failed() { failed_ = true; }
    void move_in() const {
        if (!failed_) {
            (void)move_in_under_a_free_name(staged_file(), directory_, name_);
        }
    }

  private:
    std::filesystem::path directory_;
    std::filesystem::path staging_;
    std::string name_;
    bool failed_ = false;
};

void forget_pending(gpointer pending) {
    delete static_cast<PendingDownload*>(pending);
}

PendingDownload* pending_of(WebKitDownload* download) {
    return static_cast<PendingDownload*>(g_object_get_data(G_OBJECT(download), pending_key));
}

gboolean on_decide_destination(WebKitDownload* download, const gchar* suggested, gpointer) {
    return guard_callback([&] {
        auto name = commands::download_file_name(suggested != nullptr ? suggested : "");
        const auto directory = download_save_directory();
        auto staging = name ? platform::make_staging_folder(directory)
                            : Result<std::filesystem::path>(fail(name.error()));
        if (!staging) {
            // A refused name, or a folder that cannot take the file: the page's download fails.
            webkit_download_cancel(download);
            return gboolean(TRUE);
        }
        auto* pending = new PendingDownload(directory, *staging, *name);
        g_object_set_data_full(G_OBJECT(download), pending_key, pending, forget_pending);
        webkit_download_set_allow_overwrite(download, FALSE);
        webkit_download_set_destination(download, pending->staged_file().c_str());
        return gboolean(TRUE);
    });
}

// The page's click cannot tell that its download was refused or broke off: the page hears it
// from this event instead, and says so to the employee.
void tell_page_download_failed(WebKitDownload* download) {
    if (WebKitWebView* view = webkit_download_get_web_view(download)) {
        webkit_web_view_evaluate_javascript(
            view, "window.dispatchEvent(new Event('tavrin-download-failed'))", -1, nullptr, nullptr,
            nullptr, nullptr, nullptr);
    }
}

// Also called for a download that on_decide_destination cancelled.
void on_failed(WebKitDownload* download, GError*, gpointer) {
    if (auto* pending = pending_of(download)) {
        pending->mark_failed();
    }
    tell_page_download_failed(download);
}

void on_finished(WebKitDownload* download, gpointer) {
    guard_callback([&] {
        if (auto* pending = pending_of(download)) {
            pending->move_in();
            g_object_set_data(G_OBJECT(download), pending_key, nullptr);  // removes the staging
        }
    });
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
    g_signal_connect(download, "failed", G_CALLBACK(on_failed), nullptr);
    g_signal_connect(download, "finished", G_CALLBACK(on_finished), nullptr);
}

}  // namespace

void handle_downloads(WebKitWebContext* web_context) {
    g_signal_connect(web_context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

}  // namespace tavrin::shell
