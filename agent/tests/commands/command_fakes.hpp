/*
 * Recording fakes for the services the command handler uses, plus CommandFixture, which builds a
 * handler over them. The notifier and document fakes keep their records where the fixture can
 * still read them after the fakes are moved into CommandServices. Each fixture gets its own
 * temporary folder for the config file and removes it when destroyed.
 */
#pragma once

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "commands/command_services.hpp"

namespace tavrin::commands::testing {

// Counts hides. show and focus always succeed, and is_minimized always answers false.
struct FakeWindow : WindowControl {
    int hides = 0;
    bool show() override { return true; }
    bool hide() override {
        ++hides;
        // A hide that fails lets tests check that a failed hide leaves the answer unchanged.
        return false;  // a failing hide must not change the answer
    }
    bool focus() override { return true; }
    std::optional<bool> is_minimized() override { return false; }
};

struct FakeApp : AppControl {
    std::vector<int> exit_requests;
    FakeWindow window;
    void request_exit(int code) override { exit_requests.push_back(code); }
    // Returns its own embedded FakeWindow, so tests can tell the main window apart from the
    // fixture's calling window.
    WindowControl* main_window() override { return &window; }
};

struct Shown {
    std::string title;
    std::string body;
    bool operator==(const Shown&) const = default;
};

struct FakeNotifier : Notifier {
    // Kept behind a shared_ptr, so copies of the fake append to one list.
    std::shared_ptr<std::vector<Shown>> shown = std::make_shared<std::vector<Shown>>();
    void show(std::string title, std::string body) override {
        shown->push_back({std::move(title), std::move(body)});
    }
};

// Documents kept in memory; `existing` lists the paths that count as present.
struct FakeDocuments : platform::DocumentSystem {
    struct Record {
        // By default the downloads candidate is also listed in existing.
        std::optional<std::filesystem::path> candidate = "/home/u/Downloads";
        std::vector<std::filesystem::path> existing = {"/home/u/Downloads"};
        std::map<std::filesystem::path, std::vector<std::uint8_t>> written;
        std::vector<std::filesystem::path> opened;
        bool drops_trailing_dots_and_blanks = false;
    };
    std::shared_ptr<Record> record = std::make_shared<Record>();

    std::optional<std::filesystem::path> downloads_candidate() override {
        return record->candidate;
    }
    std::filesystem::path temporary_directory() override { return "/tmp"; }
    bool drops_trailing_dots_and_blanks() override {
        return record->drops_trailing_dots_and_blanks;
    }
    // Only exact entries of existing count as present; files written later are not added to it.
    bool entry_exists(const std::filesystem::path& path) override {
        return std::find(record->existing.begin(), record->existing.end(), path) !=
               record->existing.end();
    }
    Result<void> write_document(const std::filesystem::path& path,
                                std::span<const std::uint8_t> bytes) override {
        // A second write to the same path replaces the earlier bytes. Writing never fails.
        record->written[path].assign(bytes.begin(), bytes.end());
        return {};
    }
    void open_with_default_application(const std::filesystem::path& path) override {
        record->opened.push_back(path);
    }
};

// What the task starter was given: the employee id and the two flags, shared read-only.
struct StartedTask {
    std::string employee_id;
    std::shared_ptr<const std::atomic<bool>> monitoring;
    std::shared_ptr<const std::atomic<bool>> stop_requested;
};

// The commands with recording fakes around them, and a config file in a fresh folder.
struct CommandFixture {
    AppState state;
    FakeApp app;
    FakeWindow window;
    FakeNotifier* notifier = nullptr;
    std::shared_ptr<FakeDocuments::Record> documents;
    std::shared_ptr<std::vector<StartedTask>> started =
        std::make_shared<std::vector<StartedTask>>();
    std::filesystem::path folder;
    std::filesystem::path config_path;
    std::unique_ptr<CommandHandler> handler;

    // An empty TaskStarter selects the default starter, which only appends each call to started.
    explicit CommandFixture(TaskStarter start_task = {}) {
        // The folder name joins the process id and a per-process counter, so fixtures in one run
        // and in parallel runs get different folders. remove_all clears anything left by an
        // earlier run with the same pid.
        folder = std::filesystem::temp_directory_path() /
                 ("tavrin-commands-" + std::to_string(::getpid()) + "-" +
                  std::to_string(next_folder_number()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        config_path = folder / "config.json";

        CommandServices services;
        services.backend = {"https://backend.example", "public-key"};
        if (start_task) {
            services.start_task = std::move(start_task);
        } else {
            // Captures a copy of the shared_ptr, so the list stays alive as long as the starter
            // does.
            services.start_task = [started = started](std::string id, auto monitoring, auto stop) {
                started->push_back({std::move(id), std::move(monitoring), std::move(stop)});
            };
        }
        auto fake_notifier = std::make_unique<FakeNotifier>();
        // The raw pointer is taken before the unique_ptr moves into services.
        notifier = fake_notifier.get();
        services.notifier = std::move(fake_notifier);
        auto fake_documents = std::make_unique<FakeDocuments>();
        // Shares the record, so writes and opens stay readable here after the fake has been moved.
        documents = fake_documents->record;
        services.documents = std::move(fake_documents);
        services.config_path = config_path;
        handler = make_command_handler(state, app, std::move(services));
    }

    // The error_code overload keeps a failed cleanup from throwing out of the destructor.
    ~CommandFixture() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::optional<Result<nlohmann::ordered_json>> invoke(
        std::string_view name, const nlohmann::json& args = nlohmann::json::object()) {
        return handler->invoke(name, args, window);
    }

    // Reads running under the state's own lock.
    bool running() {
        std::lock_guard lock(state.running_lock);
        return state.running;
    }
    bool monitoring() const { return state.monitoring->load(); }

    // Gives nullopt when the config file cannot be opened, e.g. when it was never written, which
    // tests can tell apart from an empty file.
    std::optional<std::string> config_content() const {
        std::ifstream in(config_path, std::ios::binary);
        if (!in) {
            return std::nullopt;
        }
        return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

  private:
    // One counter for every fixture in the process. Because it is atomic, fixtures built in
    // parallel still get distinct numbers.
    static int next_folder_number() {
        static std::atomic<int> number{0};
        return ++number;
    }
};

}  // namespace tavrin::commands::testing
