#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tavrin::testing {

// A child process killed (SIGTERM, then reaped) when the object goes.
class ChildProcess {
  public:
    ChildProcess() = default;
    explicit ChildProcess(const std::vector<std::string>& argv);
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ~ChildProcess();
    void stop();
    bool running();
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
};

// Runs a command to completion; its exit status.
int run_command(const std::vector<std::string>& argv);

// A private X server (Xvfb) on a free display, optionally with the openbox window manager.
class XSession {
  public:
    // Picks a free display and points $DISPLAY at it; `server_options` go to Xvfb last.
    explicit XSession(bool with_window_manager,
                      const std::vector<std::string>& server_options = {});
    const std::string& display() const { return display_; }
    void stop();

  private:
    bool wait_until_ready(bool need_window_manager);

    std::string display_;
    ChildProcess server_;
    ChildProcess window_manager_;
};

}  // namespace tavrin::testing
