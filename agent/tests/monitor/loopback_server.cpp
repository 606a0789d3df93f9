#include "loopback_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <strings.h>
#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace tavrin::monitor::testing {

LoopbackServer::LoopbackServer(std::function<Reply(const CapturedRequest&)> handler,
                               std::chrono::milliseconds give_up_after)
    : handler_(std::move(handler)), give_up_after_(give_up_after) {
    if (pipe(stop_pipe_) != 0) {
        throw std::runtime_error("pipe");
    }
    listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listen_fd_, 16) != 0) {
        throw std::runtime_error("bind/listen");
    }
    socklen_t length = sizeof address;
    getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { accept_loop(); });
}

LoopbackServer::~LoopbackServer() {
    const char byte = 'x';
    (void)!write(stop_pipe_[1], &byte, 1);
    acceptor_.join();
    for (auto& thread : threads_) {
        thread.join();
    }
    close(listen_fd_);
    close(stop_pipe_[0]);
    close(stop_pipe_[1]);
}

std::string LoopbackServer::base_url() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

std::vector<CapturedRequest> LoopbackServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

bool LoopbackServer::wait_readable(int fd, int timeout_ms) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
    int ready;
    while ((ready = poll(fds, 2, timeout_ms)) < 0) {
    }
    return ready > 0 && (fds[1].revents & POLLIN) == 0;
}

int LoopbackServer::ms_left(std::chrono::steady_clock::time_point until) const {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::int64_t>(left.count(), 0));
}

void LoopbackServer::stall(int fd) {
    const auto give_up_at = std::chrono::steady_clock::now() + give_up_after_;
    char chunk[4096];
    while (wait_readable(fd, ms_left(give_up_at))) {
        if (read(fd, chunk, sizeof chunk) <= 0) {
            return;  // the client hung up
        }
    }
    if (ms_left(give_up_at) == 0) {
        ++gave_up_;
    }
}

void LoopbackServer::trickle(int fd, const std::string& response) {
    const auto give_up_at = std::chrono::steady_clock::now() + give_up_after_;
    for (char byte : response) {
        if (send(fd, &byte, 1, MSG_NOSIGNAL) != 1) {
            return;
        }
        // A third of a second, unless the server stops or gives up first.
        const int pause = std::min(333, ms_left(give_up_at));
        pollfd stop = {stop_pipe_[0], POLLIN, 0};
        if (pause == 0) {
            ++gave_up_;
            return;
        }
        if (poll(&stop, 1, pause) != 0) {
            return;
        }
    }
}

void LoopbackServer::accept_loop() {
    while (wait_readable(listen_fd_)) {
        const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        ++connections_;
        threads_.emplace_back([this, fd] {
            serve(fd);
            close(fd);
        });
    }
}

void LoopbackServer::serve(int fd) {
    std::string buffer;
    char chunk[65536];
    for (;;) {
        // Head.
        std::size_t head_end;
        while ((head_end = buffer.find("\r\n\r\n")) == std::string::npos) {
            if (!wait_readable(fd)) {
                return;
            }
            const ssize_t n = read(fd, chunk, sizeof chunk);
            if (n <= 0) {
                return;
            }
            buffer.append(chunk, static_cast<std::size_t>(n));
        }
        CapturedRequest request;
        const std::string head = buffer.substr(0, head_end);
        buffer.erase(0, head_end + 4);
        std::size_t line_end = head.find("\r\n");
        const std::string request_line = head.substr(0, line_end);
        const auto first_space = request_line.find(' ');
        const auto second_space = request_line.find(' ', first_space + 1);
        request.method = request_line.substr(0, first_space);
        request.target = request_line.substr(first_space + 1, second_space - first_space - 1);
        std::size_t content_length = 0;
        while (line_end != std::string::npos && line_end < head.size()) {
            const std::size_t start = line_end + 2;
            line_end = head.find("\r\n", start);
            const std::string line = head.substr(
                start, line_end == std::string::npos ? std::string::npos : line_end - start);
            const auto colon = line.find(':');
            std::string name = line.substr(0, colon);
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            if (strcasecmp(name.c_str(), "Content-Length") == 0) {
                content_length = std::stoul(value);
            }
            request.headers.emplace_back(std::move(name), std::move(value));
        }
        // Body.
        while (buffer.size() < content_length) {
            if (!wait_readable(fd)) {
                return;
            }
            const ssize_t n = read(fd, chunk, sizeof chunk);
            if (n <= 0) {
                return;
            }
            buffer.append(chunk, static_cast<std::size_t>(n));
        }
        request.body = buffer.substr(0, content_length);
        buffer.erase(0, content_length);
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        const Reply reply = handler_(request);
        if (reply.kind == Reply::Kind::Drop) {
            return;
        }
        if (reply.kind == Reply::Kind::Stall) {
            stall(fd);
            return;
        }
        std::string response =
            "HTTP/1.1 " + std::to_string(reply.status) + " " + reply.reason + "\r\n";
        for (const auto& [name, value] : reply.headers) {
            response += name + ": " + value + "\r\n";
        }
        response +=
            "Content-Length: " + std::to_string(reply.body.size()) + "\r\n\r\n" + reply.body;
        if (reply.kind == Reply::Kind::Trickle) {
            trickle(fd, response);
            return;
        }
        if (reply.kind == Reply::Kind::TrickleBody) {
            const std::size_t head_size = response.size() - reply.body.size();
            if (send_all(fd, response.substr(0, head_size))) {
                trickle(fd, reply.body);
            }
            return;
        }
        if (!send_all(fd, response)) {
            return;
        }
    }
}

bool LoopbackServer::send_all(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace tavrin::monitor::testing
