#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "monitor/backend_sync.hpp"
#include "monitor/raw_log.hpp"
#include "monitor/tracking_task.hpp"
#include "support/inline_jobs.hpp"

namespace tavrin::monitor {
namespace {

std::vector<AppClassificationRow> classifications(int count) {
    std::vector<AppClassificationRow> list;
    for (int i = 0; i < count; ++i) {
        list.push_back({"Tool" + std::to_string(i * 2), i % 3 ? "productive" : std::string()});
    }
    return list;
}

ActivityMap activity(int apps, int titles) {
    ActivityMap map;
    for (int a = 0; a < apps; ++a) {
        ActivityEntry& entry = map["tool" + std::to_string(a) + ".exe"];
        for (int t = 0; t < titles; ++t) {
            entry.titles.push_back("Document " + std::to_string(t) + " \xE2\x80\x94 Tool " +
                                   std::to_string(a));
        }
        entry.seconds = 50;
    }
    return map;
}

void FlushOf50AppsAgainst100Classifications(benchmark::State& state) {
    const auto list = classifications(100);
    const auto totals = activity(50, 5);
    for (auto _ : state) {
        RawLogBatch batch = build_raw_log_rows("employee-1", totals, list);
        std::string body = serialize_raw_log_batch(batch.rows);
        benchmark::DoNotOptimize(body);
    }
}
BENCHMARK(FlushOf50AppsAgainst100Classifications)->Unit(benchmark::kMicrosecond);

class ScriptedHttp : public HttpClient {
  public:
    bool accept_uploads = false;
    std::string classification_body;
    HttpResult send(const HttpRequest& request) override {
        if (request.method == HttpMethod::Get) {
            if (request.url.find("app_classifications") != std::string::npos) {
                return HttpResponse{200, classification_body};
            }
            return HttpResponse{200, "[]"};
        }
        return HttpResponse{accept_uploads ? 201L : 503L, ""};
    }
    void wind_down() override {}
};

// Cycles through 50 applications, each showing one of 5 titles, idle one tick in ten.
class CyclingSampler : public ForegroundSampler, public IdleSource {
  public:
    int tick = 0;
    std::optional<ForegroundSample> sample() override {
        const int app = (tick / 3) % 50;
        return ForegroundSample{"tool" + std::to_string(app) + ".exe",
                                "Document " + std::to_string((tick / 7) % 5)};
    }
    std::optional<InputTicks> read() override {
        ++tick;
        return InputTicks{0, tick % 10 == 0 ? 400'000u : 1'000u};
    }
};

class NullSink : public StatusSink {
  public:
    void write_line(std::string_view) override {}
};

class FixedClock : public WallClock {
  public:
    std::int64_t unix_seconds() override { return 1'765'929'600; }
};

long peak_rss_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void EightHourDayWithFailingBackend(benchmark::State& state) {
    constexpr int kTicks = 5'760;
    std::string list = "[";
    for (const auto& c : classifications(100)) {
        list += (list.size() > 1 ? "," : "") + std::string("{\"process_name\":\"") +
                c.process_name + "\",\"category\":\"productive\"}";
    }
    list += "]";
    std::size_t final_rows = 0;
    for (auto _ : state) {
        ScriptedHttp http;
        http.classification_body = list;
        CyclingSampler sampler;
        FixedClock clock;
        NullSink sink;
        ActivityLedger ledger;
        BackendSync sync("employee-1", {"https://backend.invalid", "key"}, ledger,
                         {http, clock, sink});
        testing::InlineJobs jobs(sync);
        TrackingTask task(ledger, jobs, {sampler, sampler});
        for (int i = 0; i < kTicks; ++i) {
            task.on_tick();
        }
        http.accept_uploads = true;
        task.on_tick();
        task.on_tick();
        final_rows = ledger.unaccepted().size();
        benchmark::DoNotOptimize(final_rows);
    }
    // Shown in seconds with an SI prefix (e.g. 57u = 57 microseconds per tick).
    state.counters["time_per_tick"] = benchmark::Counter(
        kTicks + 2, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["peak_rss_KiB"] = static_cast<double>(peak_rss_kib());
    state.counters["activity_after_recovery"] = static_cast<double>(final_rows);
}
BENCHMARK(EightHourDayWithFailingBackend)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace tavrin::monitor

BENCHMARK_MAIN();
