#pragma once

#include "common/result.hpp"
#include "database.hpp"

#include <memory>
#include <mutex>
#include <string>

namespace tavrin::backend {

// The one SQLite store (tables and sign-in accounts) behind a lock: every request works on it
// inside `with_database`, one at a time.
class Store {
  public:
    static Result<std::unique_ptr<Store>, std::string> open(const std::string& path);

    template <class F>
    auto with_database(F&& work) {
        std::lock_guard lock(mutex_);
        return work(db_);
    }

    // Empties every table and every account.
    Result<void, std::string> clear();

  private:
    explicit Store(Database db) : db_(std::move(db)) {}
    std::mutex mutex_;
    Database db_;
};

}  // namespace tavrin::backend
