#include "shell/gtk/download_handler.hpp"

#include <filesystem>
#include <string>

#include "commands/file_name_rules.hpp"
#include "shell/callback_guard.hpp"
#include "shell/download_placement.hpp"

namespace tavrin::shell {
namespace {

constexpr const char* pending_key = "tavrin-pending-download";

// One download between its destination and its end; its staging folder goes with it.
class PendingDownload {
  public:
    PendingDownload(StagingFolders& staging, std::filesystem::path staging_folder,
                    DownloadFolder folder, std::string name)
        : staging_(staging),
          staging_folder_(std::move(staging_folder)),
          folder_(std::move(folder)),
          name_(std::move(name)) {}
    PendingDownload(const PendingDownload&) = delete;
    PendingDownload& operator=(const PendingDownload&) = delete;
    ~PendingDownload() { staging_.close(staging_folder_); }

    // The engine writes here, under a fixed name of our own.
    std::filesystem::path staged_file() const { return staging_folder_ / "download"; }
    void mark_failed() { failed_ = true; }
    bool failed() const { return failed_; }
    Result<std::filesystem::path> move_in() const {
        return move_in_under_a_free_name(staged_file(), folder_.directory, name_,
                                         folder_.max_name_bytes);
    }

  private:
    StagingFolders& staging_;
    std::filesystem::path staging_folder_;
    DownloadFolder folder_;
    std::string name_;
    bool failed_ = false;
};

void forget_pending(gpointer pending) {
    delete static_cast<PendingDownload*>(pending);
}

PendingDownload* pending_of(WebKitDownload* download) {
    return static_cast<PendingDownload*>(g_object_get_data(G_OBJECT(download), pending_key));
}

gboolean on_decide_destination(WebKitDownload* download, const gchar* suggested, gpointer staging) {
    return guard_callback([&] {
        auto& folders = *static_cast<StagingFolders*>(staging);
        auto name = commands::download_file_name(suggested != nullptr ? suggested : "");
        auto folder = download_folder();
        auto staging_folder = name ? folders.open(folder.directory)
                                   : Result<std::filesystem::path>(fail(name.error()));
        if (!staging_folder) {
            // A refused name, or a folder that cannot take the file: the page's download fails.
            webkit_download_cancel(download);
            return gboolean(TRUE);
        }
        auto* pending =
            new PendingDownload(folders, *staging_folder, std::move(folder), std::move(*name));
        g_object_set_data_full(G_OBJECT(download), pending_key, pending, forget_pending);
        webkit_download_set_allow_overwrite(download, FALSE);
        webkit_download_set_destination(download, pending->staged_file().c_str());
        return gboolean(TRUE);
    });
}

// The page's click cannot tell whether its download was refused, broke off or was put in place:
// the page hears it from these events instead, and says so to the employee.
void tell_page_download_failed(WebKitDownload* download) {
    if (WebKitWebView* view = webkit_download_get_web_view(download)) {
        webkit_web_view_evaluate_javascript(
            view, "window.dispatchEvent(new Event('tavrin-download-failed'))", -1, nullptr, nullptr,
            nullptr, nullptr, nullptr);
    }
}

void tell_page_download_finished(WebKitDownload* download, const std::filesystem::path& file) {
    WebKitWebView* view = webkit_download_get_web_view(download);
    if (view == nullptr) {
        return;
    }
    // Handed over as an argument, never spliced into the script's text.
    g_autofree gchar* name = g_utf8_make_valid(file.filename().c_str(), -1);
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert(&arguments, "fileName", "s", name);
    webkit_web_view_call_async_javascript_function(
        view,
        "window.dispatchEvent(new CustomEvent('tavrin-download-finished', "
        "{ detail: { fileName } }));",
        -1, g_variant_dict_end(&arguments), nullptr, nullptr, nullptr, nullptr, nullptr);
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
        auto* pending = pending_of(download);
        if (pending == nullptr) {
            return;  // cancelled before it began: on_failed told the page
        }
        if (pending->failed()) {
            g_object_set_data(G_OBJECT(download), pending_key, nullptr);  // on_failed told the page
            return;
        }
        auto placed = pending->move_in();
        g_object_set_data(G_OBJECT(download), pending_key, nullptr);  // removes the staging
        if (placed) {
            tell_page_download_finished(download, *placed);
        } else {
            // A file that cannot be put in place (every free name taken, say) is lost: say so.
            tell_page_download_failed(download);
        }
    });
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer staging) {
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), staging);
    g_signal_connect(download, "failed", G_CALLBACK(on_failed), nullptr);
    g_signal_connect(download, "finished", G_CALLBACK(on_finished), nullptr);
}

}  // namespace

void handle_downloads(WebKitWebContext* web_context, StagingFolders& staging) {
    // Where the last run's downloads went may not be where they go now (a Downloads folder made
    // or removed since): both places are swept.
    sweep_stale_downloads();
    g_signal_connect(web_context, "download-started", G_CALLBACK(on_download_started), &staging);
}

}  // namespace tavrin::shell
