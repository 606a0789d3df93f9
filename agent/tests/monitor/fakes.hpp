#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "monitor/clock.hpp"
#include "monitor/http_client.hpp"
#include "monitor/status_lines.hpp"
#include "platform/foreground_sampler.hpp"
#include "platform/idle_source.hpp"

namespace tavrin::monitor::testing {

// The task's run and stop flags, shared with the threads that read them.
using Flag = std::shared_ptr<std::atomic<bool>>;
inline Flag flag(bool value) {
    return std::make_shared<std::atomic<bool>>(value);
}

// Records every request; answers with `respond` (by default 201 with an empty body, and an
// empty JSON array for GETs).
class FakeHttp : public HttpClient {
  public:
    std::vector<HttpRequest> requests;
    std::function<HttpResult(const HttpRequest&)> respond;

    HttpResult send(const HttpRequest& request) override {
        requests.push_back(request);
        if (respond) {
            return respond(request);
        }
        if (request.method == HttpMethod::Get) {
            return HttpResponse{200, "[]"};
        }
        return HttpResponse{201, ""};
    }

    // Every request here answers at once, so there is nothing to cut off; `on_wind_down` lets
    // a test answer the requests it holds.
    void wind_down() override {
        wound_down = true;
        if (on_wind_down) {
            on_wind_down();
        }
    }
    bool wound_down = false;
    std::function<void()> on_wind_down;

    std::vector<HttpRequest> with_url_containing(const std::string& part) const {
        std::vector<HttpRequest> found;
        for (const auto& r : requests) {
            if (r.url.find(part) != std::string::npos) {
                found.push_back(r);
            }
        }
        return found;
    }
};

class FakeSampler : public ForegroundSampler {
  public:
    std::optional<ForegroundSample> current;
    int calls = 0;
    std::optional<ForegroundSample> sample() override {
        ++calls;
        return current;
    }
};

class FakeIdle : public IdleSource {
  public:
    std::optional<InputTicks> current = InputTicks{1000, 2000};
    std::optional<InputTicks> read() override { return current; }
};

class FakeWallClock : public WallClock {
  public:
    std::int64_t seconds = 1'765'929'600;  // 2025-12-17 00:00:00 UTC
    std::int64_t unix_seconds() override { return seconds; }
};

class RecordingSink : public StatusSink {
  public:
    void write_line(std::string_view line) override {
        std::lock_guard lock(mutex_);
        lines_.emplace_back(line);
    }
    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Runs `on_wait` (if any) at each wait, then returns at once. A loop that never stops fails
// instead of spinning: the wait after `max_waits` throws.
class FakeTimer : public TickTimer {
  public:
    std::function<void(int)> on_wait;
    // Outlives the timer, so a test can read it after the loop that owned the timer ended.
    std::shared_ptr<int> waits = std::make_shared<int>(0);
    int max_waits = 10'000;
    void wait_next_tick() override {
        if (*waits >= max_waits) {
            throw std::runtime_error("the loop ran past its last tick");
        }
        ++*waits;
        if (on_wait) {
            on_wait(*waits);
        }
    }
};

}  // namespace tavrin::monitor::testing
