#pragma once

#include "http_reply.hpp"
#include "query_string.hpp"
#include "server_clock.hpp"
#include "store.hpp"

#include <string>

namespace tavrin::backend {

// One request to /rest/v1/<table>, already authenticated.
struct RestRequest {
    std::string method;  // GET, POST or PATCH
    std::string table;
    QueryParams params;
    std::string accept;
    std::string prefer;
    std::string body;
};

// The table interface: reads, inserts and updates, each in one transaction.
class RestService {
  public:
    RestService(Store& store, const ServerClock& clock) : store_(store), clock_(clock) {}

    HttpReply handle(const RestRequest& request);

  private:
    Store& store_;
    const ServerClock& clock_;
};

}  // namespace tavrin::backend
