#pragma once

#include <string>
#include <utility>
#include <vector>

#include "common/result.hpp"

namespace tavrin::monitor {

enum class HttpMethod { Get, Post, Patch };

struct HttpHeader {
    std::string name;
    std::string value;
};

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    std::vector<HttpHeader> headers;  // sent in this order
    std::string body;                 // sent for POST and PATCH
};

struct HttpResponse {
    long status = 0;  // of the final response, after redirects
    std::string body;
};

// No response at all (name resolution, connection, TLS, proxy, too many redirects, a stalled
// transfer, the ceiling reached, a body that could not be read or is too large, a request cut
// off by `HttpClient::wind_down`).
struct HttpFailure {
    HttpFailure(std::string description, bool cut_off_at_stop = false)
        : description(std::move(description)), cut_off_at_stop(cut_off_at_stop) {}

    // The kind of failure, the request URL and the cause.
    std::string description;
    // Ended (or never sent) because the remainder given at the stop ran out, which the
    // description says: no tick follows.
    bool cut_off_at_stop = false;
    // Ended at the redirect limit: every hop was answered with a redirect, so nothing of the
    // request was applied.
    bool too_many_redirects = false;
};

using HttpResult = Result<HttpResponse, HttpFailure>;

// The task's one HTTP client; requests are sent one at a time over reused connections.
class HttpClient {
  public:
    virtual ~HttpClient() = default;
    // Redirects are followed only within the request's own origin (scheme, host and port): the
    // backend never moves a request elsewhere, so a redirect to another origin is the answer.
    virtual HttpResult send(const HttpRequest& request) = 0;

    // The task is stopping: from now on the request in flight and every later one together get
    // one bounded remainder of time; what it cuts off fails as a transport failure. Safe to call
    // from another thread while `send` runs; later calls keep the first remainder.
    virtual void wind_down() = 0;
};

}  // namespace tavrin::monitor
