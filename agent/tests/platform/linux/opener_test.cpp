/*
 * Tests that opening a document starts the desktop's default application for its file type.
 * FakeHandler clears the test's XDG data and config folders and installs a shell-script recorder
 * as the default for application/pdf. The recorder writes its argument vector, NUL-separated, to a
 * file. The tests open a document and read back exactly what the handler was started with.
 */
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>

#include "platform/documents.hpp"

namespace tavrin {
namespace {

namespace fs = std::filesystem;

// Gives an empty path when the variable is unset; the FakeHandler constructor rejects that.
fs::path environment_path(const char* name) {
    const char* value = std::getenv(name);
    return value ? fs::path(value) : fs::path();
}

void write_file(const fs::path& path, std::string_view content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// A desktop handler for PDF files, made the default in the test's own XDG folders, that
// records the argument vector it was started with.
class FakeHandler {
  public:
    FakeHandler() {
        const fs::path data = environment_path("XDG_DATA_HOME");
        const fs::path config = environment_path("XDG_CONFIG_HOME");
        // Both folders are deleted just below, so both must be named.
        if (data.empty() || config.empty()) {
            throw std::runtime_error("XDG_DATA_HOME and XDG_CONFIG_HOME must name test folders");
        }
        fs::remove_all(data);
        fs::remove_all(config);
        record_ = data / "argv";
        const fs::path recorder = data / "recorder.sh";
        // The script writes $0, then each argument, each followed by NUL, to a .partial file and
        // renames it. The record therefore appears only when complete, and wait_for_argv polls for
        // it.
        write_file(recorder, "#!/bin/sh\nprintf '%s\\0' \"$0\" \"$@\" > '" + record_.string() +
                                 ".partial' && mv '" + record_.string() + ".partial' '" +
                                 record_.string() + "'\n");
        fs::permissions(recorder, fs::perms::owner_all);
        // %f passes the single file path as one argument.
        write_file(data / "applications" / "tavrin-test-recorder.desktop",
                   "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + recorder.string() +
                       " %f\nMimeType=application/pdf;\nTerminal=false\n");
        write_file(config / "mimeapps.list",
                   "[Default Applications]\napplication/pdf=tavrin-test-recorder.desktop\n");
        recorder_ = recorder;
    }

    // The recorded argument vector, once the handler has run (bounded wait).
    std::vector<std::string> wait_for_argv() const {
        // Waits up to about 30 seconds. Each NUL ends one element, so "a\0b\0" gives {"a", "b"}. A
        // record that never appears reads as empty and gives an empty vector.
        for (int attempt = 0; attempt < 1500 && !fs::exists(record_); ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::ifstream in(record_, std::ios::binary);
        const std::string content{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
        std::vector<std::string> argv;
        for (std::size_t start = 0; start < content.size();) {
            const auto end = content.find('\0', start);
            argv.push_back(content.substr(start, end - start));
            start = end + 1;
        }
        return argv;
    }

    const fs::path& recorder() const { return recorder_; }

  private:
    fs::path record_;
    fs::path recorder_;
};

// Expected argv: the recorder, then the whole path as a single argument.
TEST(DefaultApplicationOpener, StartsTheHandlerWithTheExactPathAndNoShell) {
    FakeHandler handler;
    const fs::path folder = environment_path("XDG_DATA_HOME") / "saved";
    fs::create_directories(folder);
    // Shell syntax in the name must reach the handler as plain text.
    const fs::path document = folder / "my report (1) $(touch pwned) ; 'x' `id` &.pdf";
    write_file(document, "%PDF-1.4\n");

    platform::make_document_system()->open_with_default_application(document);

    EXPECT_EQ(handler.wait_for_argv(),
              (std::vector<std::string>{handler.recorder().string(), document.string()}));
    // No "pwned" file in either place shows no shell ever ran the name.
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
    EXPECT_FALSE(fs::exists(folder / "pwned"));
}

// No handler is registered for this type. The test passes when the call returns without throwing
// or crashing.
TEST(DefaultApplicationOpener, AFileTypeWithoutHandlerIsIgnored) {
    const fs::path document = environment_path("XDG_DATA_HOME") / "unknown.tavrin-no-such-type";
    write_file(document, "x");
    platform::make_document_system()->open_with_default_application(
        document);  // returns without a handler to start
}

}  // namespace
}  // namespace tavrin
