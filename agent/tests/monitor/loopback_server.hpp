#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tavrin::monitor::testing {

// One request as it arrived on the wire.
struct CapturedRequest {
    std::string method;
    std::string target;                                        // path and query
    std::vector<std::pair<std::string, std::string>> headers;  // in arrival order
    std::string body;
};

struct Reply {
    // Stall: read on, never answer. Trickle: send the answer at 3 bytes/s. TrickleBody: send
    // the head at once and the body at 3 bytes/s.
    enum class Kind { Answer, Stall, Drop, Trickle, TrickleBody };
    Kind kind = Kind::Answer;
    int status = 200;
    std::string reason = "OK";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

// A tiny HTTP/1.1 server on 127.0.0.1 that records requests byte for byte and answers what
// the test's handler says: any status, a stalled connection, a trickled answer, or a dropped
// connection. A stall or a trickle gives up after `give_up_after` and closes the connection, so
// a client without limits fails (differently) instead of hanging its test.
class LoopbackServer {
  public:
    explicit LoopbackServer(std::function<Reply(const CapturedRequest&)> handler,
                            std::chrono::milliseconds give_up_after = std::chrono::seconds(10));
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::string base_url() const;
    std::vector<CapturedRequest> requests() const;
    int connections() const { return connections_.load(); }
    // Stalled or trickled answers that the server gave up on itself, the client still waiting.
    int gave_up() const { return gave_up_.load(); }

  private:
    void accept_loop();
    void serve(int fd);
    // False when the server stops or `timeout_ms` (-1: none) passes first.
    bool wait_readable(int fd, int timeout_ms = -1);
    void stall(int fd);
    // False when a send fails.
    bool send_all(int fd, const std::string& bytes);
    void trickle(int fd, const std::string& response);
    int ms_left(std::chrono::steady_clock::time_point until) const;

    std::function<Reply(const CapturedRequest&)> handler_;
    std::chrono::milliseconds give_up_after_;
    int listen_fd_ = -1;
    int stop_pipe_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<int> connections_{0};
    std::atomic<int> gave_up_{0};
    mutable std::mutex mutex_;
    std::vector<CapturedRequest> requests_;
    std::vector<std::thread> threads_;
    std::thread acceptor_;
};

}  // namespace tavrin::monitor::testing
