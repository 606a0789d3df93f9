#include "x_session.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "common/concat.hpp"

extern char** environ;

namespace tavrin::testing {
namespace {

pid_t spawn(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    posix_spawn_file_actions_adddup2(&actions, null_fd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, null_fd, STDERR_FILENO);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(null_fd);
    if (error != 0) {
        throw std::runtime_error("cannot start " + argv[0]);
    }
    return pid;
}

// True once the display accepts connections and (when asked) a window manager announces itself.
bool display_ready(const std::string& display, bool need_window_manager) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    bool ready = !xcb_connection_has_error(c);
    if (ready && need_window_manager) {
        const char name[] = "_NET_SUPPORTING_WM_CHECK";
        auto* atom =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        auto* property =
            atom ? xcb_get_property_reply(
                       c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr)
                 : nullptr;
        ready = property != nullptr && xcb_get_property_value_length(property) == 4;
        std::free(atom);
        std::free(property);
    }
    xcb_disconnect(c);
    return ready;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv) : pid_(spawn(argv)) {}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept : pid_(other.pid_) {
    other.pid_ = -1;
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        stop();
        pid_ = other.pid_;
        other.pid_ = -1;
    }
    return *this;
}

ChildProcess::~ChildProcess() {
    stop();
}

bool ChildProcess::running() {
    if (pid_ <= 0) {
        return false;
    }
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
    }
    return true;
}

void ChildProcess::stop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

int run_command(const std::vector<std::string>& argv) {
    const pid_t pid = spawn(argv);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

XSession::XSession(bool with_window_manager, const std::vector<std::string>& server_options) {
    // A display number well away from the ones desktops and xvfb-run use; skip taken ones.
    const int first = 1000 + static_cast<int>(getpid() % 4000);
    for (int number = first; number < first + 50; ++number) {
        const std::string lock = concat({"/tmp/.X", std::to_string(number), "-lock"});
        if (access(lock.c_str(), F_OK) == 0) {
            continue;
        }
        display_ = concat({":", std::to_string(number)});
        std::vector<std::string> argv = {"Xvfb",        display_,    "-screen", "0",
                                         "1024x768x24", "-nolisten", "tcp",     "-noreset"};
        argv.insert(argv.end(), server_options.begin(), server_options.end());
        server_ = ChildProcess(argv);
        if (wait_until_ready(false)) {
            break;
        }
        server_.stop();
        display_.clear();
    }
    if (display_.empty()) {
        throw std::runtime_error("no X server could be started");
    }
    setenv("DISPLAY", display_.c_str(), 1);
    if (with_window_manager) {
        window_manager_ = ChildProcess({"openbox", "--sm-disable"});
        if (!wait_until_ready(true)) {
            throw std::runtime_error("openbox did not start on " + display_);
        }
    }
}

bool XSession::wait_until_ready(bool need_window_manager) {
    for (int attempt = 0; attempt < 300; ++attempt) {
        if (display_ready(display_, need_window_manager)) {
            return true;
        }
        if (!server_.running()) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

void XSession::stop() {
    window_manager_.stop();
    server_.stop();
}

}  // namespace tavrin::testing
