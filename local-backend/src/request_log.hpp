#pragma once

#include "api_error.hpp"

#include <cstddef>
#include <deque>
#include <mutex>

namespace tavrin::backend {

// The most recent requests of the main port, for tests to inspect through the control port.
class RequestLog {
  public:
    explicit RequestLog(std::size_t capacity = 10000) : capacity_(capacity) {}

    void add(Json entry);
    // Entries whose fields equal every given field of `filter` (e.g. method, table, path).
    Json matching(const Json& filter) const;
    void clear();

  private:
    mutable std::mutex mutex_;
    std::deque<Json> entries_;
    std::size_t capacity_;
    std::size_t next_sequence_ = 1;
};

}  // namespace tavrin::backend
