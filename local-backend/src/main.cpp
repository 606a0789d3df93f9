// local-backend: a local stand-in for the hosted backend (REST tables and password sign-in),
// for local runs and tests.

#include "api_server.hpp"
#include "command_line.hpp"
#include "control_server.hpp"
#include "development_defaults.hpp"
#include "seed_loader.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <thread>

namespace tb = tavrin::backend;

namespace {

// Precedence is command-line flag, then a non-empty environment variable, then the built-in
// default; an empty variable counts as unset.
std::string setting(const std::optional<std::string>& flag, const char* env, const char* fallback) {
    if (flag) {
        return *flag;
    }
    const char* value = std::getenv(env);
    return value && *value ? value : fallback;
}

// Loads a seed file into the database and exits without serving; any failure gives exit code 1.
int seed_command(const tb::CommandLine& cl) {
    auto store = tb::Store::open(cl.db);
    if (!store) {
        std::cerr << "local-backend: " << store.error() << "\n";
        return 1;
    }
    auto seed = tb::read_json_file(*cl.seed_file);
    if (!seed) {
        std::cerr << "local-backend: " << seed.error() << "\n";
        return 1;
    }
    // Uses the system clock, since no ServerClock exists in this mode.
    auto summary = tb::load_seed(**store, *seed, tb::ServerClock::system_micros());
    if (!summary) {
        std::cerr << "local-backend: seed failed: " << summary.error() << "\n";
        return 1;
    }
    std::cout << "local-backend: seeded " << summary->users << " users and " << summary->rows
              << " rows into " << cl.db << "\n";
    return 0;
}

// Opens and optionally seeds the store, checks the auth settings, binds both listeners, then runs
// each on its own thread until SIGINT or SIGTERM arrives.
int serve_command(const tb::CommandLine& cl) {
    // Signals are taken by one waiting thread; block them before any server thread starts.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // With SIGPIPE ignored, a write to a closed socket fails with an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    auto store = tb::Store::open(cl.db);
    if (!store) {
        std::cerr << "local-backend: " << store.error() << "\n";
        return 1;
    }
    tb::ServerClock clock;
    if (cl.seed_file) {
        auto seed = tb::read_json_file(*cl.seed_file);
        // A failed file read is turned into the same error result, so both kinds of failure print
        // as a seed failure.
        auto summary =
            seed ? tb::load_seed(**store, *seed, clock.now_micros())
                 : tavrin::Result<tb::SeedSummary, std::string>(tavrin::fail(seed.error()));
        if (!summary) {
            std::cerr << "local-backend: seed failed: " << summary.error() << "\n";
            return 1;
        }
    }
    tb::AuthSettings auth_settings{
        setting(cl.anon_key, "TAVRIN_BACKEND_ANON_KEY", tb::kDefaultAnonKey),
        setting(cl.jwt_secret, "TAVRIN_BACKEND_JWT_SECRET", tb::kDefaultJwtSecret)};
    // Refuses to start with an empty anonymous key or a secret shorter than 32 characters, whether
    // the value came from a flag, the environment or the default.
    if (auth_settings.anon_key.empty() || auth_settings.jwt_secret.size() < 32) {
        std::cerr << "local-backend: the anonymous key must be set and the token secret must "
                     "have at least 32 characters\n";
        return 1;
    }
    tb::RequestLog log;
    tb::FaultInjector faults;
    tb::AuthService auth(**store, auth_settings);
    tb::RestService rest(**store, clock);
    tb::ApiServer api(rest, auth, log, faults, cl.verbose);
    // A negative port means binding failed; otherwise the port printed is the one bind returned,
    // not the one requested.
    const int port = api.bind(cl.port);
    if (port < 0) {
        std::cerr << "local-backend: cannot listen on 127.0.0.1:" << cl.port << "\n";
        return 1;
    }
    std::unique_ptr<tb::ControlServer> control;
    // The control interface exists only when a control port was given.
    if (cl.control_port) {
        control = std::make_unique<tb::ControlServer>(**store, clock, log, faults,
                                                      auth_settings.anon_key);
        const int control_port = control->bind(*cl.control_port);
        if (control_port < 0) {
            std::cerr << "local-backend: cannot listen on 127.0.0.1:" << *cl.control_port << "\n";
            return 1;
        }
        std::printf("local-backend: control interface on http://127.0.0.1:%d\n", control_port);
    }
    std::printf("local-backend: listening on http://127.0.0.1:%d\n", port);
    // Flushed so the listening lines reach a pipe at once instead of waiting in the buffer.
    std::fflush(stdout);

    std::thread control_thread;
    if (control) {
        // The threads capture locals by reference, which holds up because this function never
        // returns while they run.
        control_thread = std::thread([&] { control->run(); });
    }
    std::thread api_thread([&] { api.run(); });
    int received = 0;
    // Blocks until one of the masked signals arrives.
    sigwait(&signals, &received);
    // Every write was committed before it was answered, so nothing is lost by ending here;
    // waiting for idle keep-alive connections would only slow tests down.
    std::fflush(stdout);
    // _Exit skips destructors, so the still-joinable threads never reach std::thread's destructor,
    // which would call std::terminate.
    std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    auto cl = tb::parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
    if (!cl) {
        // Exit code 2 marks a usage error; Help breaks out of the switch below and prints the
        // usage with exit code 0.
        std::cerr << "local-backend: " << cl.error() << "\n" << tb::kUsage;
        return 2;
    }
    switch (cl->command) {
        case tb::CommandLine::Command::Serve:
            return serve_command(*cl);
        case tb::CommandLine::Command::Seed:
            return seed_command(*cl);
        case tb::CommandLine::Command::Help:
            break;
    }
    std::cout << tb::kUsage;
    return 0;
}
