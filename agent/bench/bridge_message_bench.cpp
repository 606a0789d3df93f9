// How long the window's thread is busy with one document, and how much memory it takes, from the
// raw bridge message text (as the web view hands it over) to the file on disk. Each size runs in
// a child process of its own so that its peak memory is its own.
//
//     ./build/agent/bench/bench_bridge_message [megabytes...]     (default: 1 5 20)
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "commands/command_services.hpp"
#include "shell/command_router.hpp"
#include "support/idle_stand_ins.hpp"

namespace {

// Heap bytes held by the program's own (C++) allocations, and their high-water mark.
std::atomic<std::size_t> heap_in_use{0};
std::atomic<std::size_t> heap_peak{0};

void count_allocation(void* block) {
    if (!block) {
        return;
    }
    const auto now = heap_in_use += malloc_usable_size(block);
    auto peak = heap_peak.load();
    while (now > peak && !heap_peak.compare_exchange_weak(peak, now)) {
    }
}

void* allocate(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (!block) {
        throw std::bad_alloc();
    }
    count_allocation(block);
    return block;
}

void release(void* block) noexcept {
    if (block) {
        heap_in_use -= malloc_usable_size(block);
        std::free(block);
    }
}

}  // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void operator delete(void* block) noexcept {
    release(block);
}
void operator delete[](void* block) noexcept {
    release(block);
}
void operator delete(void* block, std::size_t) noexcept {
    release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    release(block);
}

namespace {

using namespace tavrin;
using namespace tavrin::testing;

// The message as the page's bridge script builds it with JSON.stringify.
std::string document_message(const char* command, std::size_t size) {
    std::string text = R"({"cmd":")";
    text.append(command).append(R"(","args":{"filename":"bench.pdf","bytes":[)");
    text.reserve(text.size() + size * 4 + 8);
    for (std::size_t i = 0; i < size; ++i) {
        if (i) {
            text.push_back(',');
        }
        text.append(std::to_string(static_cast<std::uint8_t>(i * 31 + i / 7)));
    }
    text.append("]}}");
    return text;
}

long resident_peak_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

// Runs in the child: one message through the router and the real command handler.
int measure(const char* command, std::size_t megabytes) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("tavrin-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    AppState state;
    NoApp app;
    NoWindow window;
    NoWindowInfo window_info;
    NoOpener opener;
    commands::CommandServices services;
    auto documents = std::make_unique<SaveOnly>();
    documents->folder = folder;
    services.documents = std::move(documents);
    services.config_path = folder / "config.json";
    auto handler = commands::make_command_handler(state, app, std::move(services));
    const auto grant = shell::page_grant();
    shell::ShellCommands shell_commands{shell::AppInfo{"bench", "0", "bench"}, grant, opener};
    shell::CommandRouter router{grant, shell_commands, *handler};
    const shell::CallSite site{"main", true, window, window_info};

    const auto message = document_message(command, megabytes << 20);
    const long resident_before = resident_peak_kib();
    const auto heap_before = heap_in_use.load();
    heap_peak = heap_before;

    const auto start = std::chrono::steady_clock::now();
    const auto reply = router.handle_message(message, site);
    const auto elapsed = std::chrono::steady_clock::now() - start;

    const auto saved = folder / "bench.pdf";
    const auto saved_size = std::filesystem::exists(saved) ? std::filesystem::file_size(saved) : 0;
    std::printf(
        "%-24s %4zu MB  message %6.1f MB  %8.1f ms  heap peak +%7.1f MB  "
        "resident peak %7.1f MB (+%.1f)  saved %zu bytes  %s\n",
        command, megabytes, static_cast<double>(message.size()) / (1 << 20),
        std::chrono::duration<double, std::milli>(elapsed).count(),
        static_cast<double>(heap_peak - heap_before) / (1 << 20),
        static_cast<double>(resident_peak_kib()) / 1024,
        static_cast<double>(resident_peak_kib() - resident_before) / 1024,
        static_cast<std::size_t>(saved_size), reply.substr(0, 40).c_str());
    std::filesystem::remove_all(folder);
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::size_t> sizes;
    for (int i = 1; i < argc; ++i) {
        sizes.push_back(static_cast<std::size_t>(std::atoi(argv[i])));
    }
    if (sizes.empty()) {
        sizes = {1, 5, 20};
    }
    for (const char* command : {"save_and_open_document", "no_such_command"}) {
        for (const auto megabytes : sizes) {
            std::fflush(stdout);
            const pid_t child = ::fork();
            if (child == 0) {
                std::_Exit(measure(command, megabytes));
            }
            int status = 0;
            ::waitpid(child, &status, 0);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                std::printf("%s %zu MB: the measurement failed\n", command, megabytes);
            }
        }
    }
    return 0;
}
