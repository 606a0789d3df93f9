#pragma once

#include "auth_service.hpp"
#include "fault_injector.hpp"
#include "request_log.hpp"
#include "rest_service.hpp"

#include <httplib.h>

#include <string>

namespace tavrin::backend {

// The main port: the REST tables and the auth endpoints, with CORS, key checks, the request
// log and injected faults. Listens on 127.0.0.1 only.
class ApiServer {
  public:
    ApiServer(RestService& rest, AuthService& auth, RequestLog& log, FaultInjector& faults,
              bool verbose);

    // Binds 127.0.0.1:`port` (0 picks a free port); gives the bound port or -1.
    int bind(int port);
    void run() { server_.listen_after_bind(); }
    void stop() { server_.stop(); }

  private:
    void handle(const httplib::Request& req, httplib::Response& res);
    HttpReply route(const httplib::Request& req, const std::string& path, const std::string& table,
                    const QueryParams& params, const Caller& caller);

    RestService& rest_;
    AuthService& auth_;
    RequestLog& log_;
    FaultInjector& faults_;
    bool verbose_;
    int port_ = -1;
    httplib::Server server_;
};

}  // namespace tavrin::backend
