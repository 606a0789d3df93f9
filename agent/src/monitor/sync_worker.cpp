#include "monitor/sync_worker.hpp"

namespace tavrin::monitor {

SyncWorker::SyncWorker(BackendSync& sync) : sync_(sync), thread_([this] { run(); }) {}

SyncWorker::~SyncWorker() {
    finish();
}

void SyncWorker::request_refresh() {
    {
        std::lock_guard lock(mutex_);
        refresh_requested_ = true;
    }
    wake_.notify_one();
}

void SyncWorker::request_flush() {
    {
        std::lock_guard lock(mutex_);
        flush_requested_ = true;
    }
    wake_.notify_one();
}

void SyncWorker::finish() {
    {
        std::lock_guard lock(mutex_);
        finishing_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void SyncWorker::run() {
    bool refreshed_last = false;
    for (;;) {
        bool refresh = false;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock,
                       [this] { return refresh_requested_ || flush_requested_ || finishing_; });
            if (!refresh_requested_ && !flush_requested_) {
                return;
            }
            refresh = refresh_requested_ && !(refreshed_last && flush_requested_);
            if (refresh) {
                refresh_requested_ = false;
            } else {
                flush_requested_ = false;
            }
        }
        refreshed_last = refresh;
        try {
            if (refresh) {
                sync_.refresh_classifications();
            } else {
                sync_.flush();
            }
        } catch (...) {
            // A job that fails (out of memory) is lost like a failed request; the task goes on.
        }
    }
}

}  // namespace tavrin::monitor
