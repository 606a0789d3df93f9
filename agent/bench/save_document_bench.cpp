// How long the window's thread is busy with one document, from the page's JSON array of
// numbers to the file on disk.
#include <unistd.h>

#include <filesystem>

#include <benchmark/benchmark.h>

#include "commands/command_services.hpp"
#include "support/idle_stand_ins.hpp"

namespace {

using namespace tavrin;
using namespace tavrin::testing;

nlohmann::json document_arguments(std::size_t size) {
    nlohmann::json bytes = nlohmann::json::array();
    for (std::size_t i = 0; i < size; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(i * 31));
    }
    return {{"filename", "bench.pdf"}, {"bytes", std::move(bytes)}};
}

void BM_SaveDocument(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const auto folder =
        std::filesystem::temp_directory_path() / ("tavrin-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);

    AppState app_state;
    NoApp app;
    NoWindow window;
    commands::CommandServices services;
    auto documents = std::make_unique<SaveOnly>();
    documents->folder = folder;
    services.documents = std::move(documents);
    auto handler = commands::make_command_handler(app_state, app, std::move(services));
    const auto args = document_arguments(size);

    for (auto _ : state) {
        auto answer = handler->invoke("save_and_open_document", args, window);
        if (!answer || !answer->ok()) {
            state.SkipWithError("saving failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SaveDocument)
    ->Arg(64 << 10)
    ->Arg(1 << 20)
    ->Arg(8 << 20)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
