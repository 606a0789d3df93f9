#pragma once

#include "api_error.hpp"
#include "common/result.hpp"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tavrin::backend {

// A planned misbehaviour for the next `count` requests that match a method and a table (or a
// path): answer with a status and JSON body, wait before answering, or drop the connection.
struct Fault {
    std::string method = "*";  // "*" matches every method
    std::string table;         // REST table; empty matches any
    std::string path;          // exact request path; empty matches any
    int count = 1;
    std::optional<int> status;
    Json body = nullptr;
    int delay_ms = 0;
    bool drop = false;

    static Result<Fault, std::string> from_json(const Json& spec);
    Json to_json() const;
};

class FaultInjector {
  public:
    void add(Fault fault);
    void clear();
    Json pending() const;
    // Takes one use of the first fault that matches, if any.
    std::optional<Fault> take(const std::string& method, const std::string& table,
                              const std::string& path);

  private:
    mutable std::mutex mutex_;
    std::vector<Fault> faults_;
};

}  // namespace tavrin::backend
