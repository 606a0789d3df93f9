#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "direct_http.hpp"
#include "fakes.hpp"
#include "monitor/backend_sync.hpp"
#include "monitor/curl_http_client.hpp"
#include "watchdog.hpp"

extern char** environ;

namespace tavrin::monitor {
namespace {

using namespace std::chrono_literals;

class Socket {
  public:
    Socket() : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    ~Socket() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_;
};

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

int bound_port(const Socket& socket) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    getsockname(socket.fd(), reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

int free_port() {
    Socket probe;
    sockaddr_in address = loopback(0);
    bind(probe.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    return bound_port(probe);
}

bool accepts_connections(int port) {
    Socket client;
    sockaddr_in address = loopback(port);
    return connect(client.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

// Runs a command with its output thrown away; its exit status.
int run(const std::vector<std::string>& argv, pid_t* background = nullptr) {
    std::vector<char*> args;
    for (const auto& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        return -1;
    }
    if (background != nullptr) {
        *background = pid;
        return 0;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An HTTPS server on 127.0.0.1 with a self-signed certificate that names 127.0.0.1, so the
// only thing wrong with it is that nobody trusts its issuer.
class SelfSignedTlsServer {
  public:
    SelfSignedTlsServer() {
        char dir_template[] = "/tmp/tavrin-tls-XXXXXX";
        if (mkdtemp(dir_template) == nullptr) {
            throw std::runtime_error("mkdtemp");
        }
        dir_ = dir_template;
        const std::string key = dir_ + "/key.pem";
        const std::string cert = dir_ + "/cert.pem";
        if (run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
                 "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                 "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", cert}) != 0) {
            throw std::runtime_error("openssl req");
        }
        port_ = free_port();
        run({"openssl", "s_server", "-quiet", "-www", "-accept",
             "127.0.0.1:" + std::to_string(port_), "-key", key, "-cert", cert},
            &pid_);
        for (int i = 0; i < 200 && !accepts_connections(port_); ++i) {
            std::this_thread::sleep_for(25ms);
        }
    }
    ~SelfSignedTlsServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    SelfSignedTlsServer(const SelfSignedTlsServer&) = delete;
    SelfSignedTlsServer& operator=(const SelfSignedTlsServer&) = delete;

    std::string base_url() const { return "https://127.0.0.1:" + std::to_string(port_); }
    bool running() const { return pid_ > 0 && accepts_connections(port_); }

  private:
    std::string dir_;
    int port_ = 0;
    pid_t pid_ = -1;
};

class CurlTransport : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { testing::init_http_without_proxies(); }
};

TEST_F(CurlTransport, AnUntrustedCertificateFailsTheUploadAndKeepsTheBatch) {
    SelfSignedTlsServer server;
    ASSERT_TRUE(server.running());
    // Short limits all round: with checks off the upload would wait for an answer that never
    // comes, and fails in seconds instead of holding up the other tests.
    auto client =
        make_curl_http_client({.connect_timeout = 5s, .low_speed_time = 5s, .ceiling = 5s});
    testing::FakeWallClock clock;
    testing::RecordingSink sink;
    ActivityLedger ledger;
    BackendSync sync("e-1", {server.base_url(), "KEY"}, ledger, {*client, clock, sink});
    ledger.record("a.exe", "A");
    sync.flush();

    const auto lines = sink.lines();
    ASSERT_EQ(lines.size(), 1u);
    const std::string url = server.base_url() + "/rest/v1/screentime_raw_logs";
    EXPECT_TRUE(
        lines[0].starts_with("Network error syncing screentime_raw_logs: error sending "
                             "request (SSL peer certificate or SSH remote key was not OK) "
                             "for url (" +
                             url + "): "))
        << lines[0];
    EXPECT_NE(lines[0].find("self-signed certificate"), std::string::npos) << lines[0];
    EXPECT_TRUE(lines[0].ends_with(". Retrying next tick...")) << lines[0];
    EXPECT_EQ(ledger.unaccepted().at("a.exe").seconds, 5u);
}

// A listener whose accept queue is full drops new connection attempts without an answer, so
// only the connect time-out ends the wait.
TEST_F(CurlTransport, AConnectionThatIsNeverAcceptedTimesOut) {
    Socket listener;
    sockaddr_in address = loopback(0);
    ASSERT_EQ(bind(listener.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener.fd(), 0), 0);
    const int port = bound_port(listener);
    std::vector<std::unique_ptr<Socket>> queued;
    for (int i = 0; i < 3; ++i) {
        queued.push_back(std::make_unique<Socket>());
        const int flags = fcntl(queued.back()->fd(), F_GETFL);
        fcntl(queued.back()->fd(), F_SETFL, flags | O_NONBLOCK);
        sockaddr_in target = loopback(port);
        connect(queued.back()->fd(), reinterpret_cast<sockaddr*>(&target), sizeof target);
    }
    std::this_thread::sleep_for(200ms);

    std::shared_ptr<HttpClient> client = make_curl_http_client({1s, 60s});
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/rest/v1/x";
    // Without the time-out the attempt outlives the test; closing the listener then ends it.
    auto response = testing::finishes_within(10s, [client, url] {
        return client->send({HttpMethod::Get, url, {}, {}});
    });
    ASSERT_TRUE(response.has_value()) << "no connect time-out";
    ASSERT_FALSE(response->ok());
    EXPECT_TRUE(
        response->error().description.starts_with("error sending request (Timeout was reached) for "
                                                  "url (" +
                                                  url + ")"))
        << response->error().description;
}

}  // namespace
}  // namespace tavrin::monitor
