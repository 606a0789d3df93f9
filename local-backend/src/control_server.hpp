#pragma once

#include "fault_injector.hpp"
#include "request_log.hpp"
#include "server_clock.hpp"
#include "store.hpp"

#include <httplib.h>

#include <string>

namespace tavrin::backend {

// The test control interface on its own loopback port: reset, seed, the request log, faults
// and the server clock. Off unless asked for on the command line.
class ControlServer {
  public:
    ControlServer(Store& store, ServerClock& clock, RequestLog& log, FaultInjector& faults,
                  std::string anon_key);

    int bind(int port);
    void run() { server_.listen_after_bind(); }
    void stop() { server_.stop(); }

  private:
    void add_routes();

    Store& store_;
    ServerClock& clock_;
    RequestLog& log_;
    FaultInjector& faults_;
    std::string anon_key_;
    httplib::Server server_;
};

}  // namespace tavrin::backend
