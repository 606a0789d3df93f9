#pragma once

#include "app_control/window_control.hpp"

namespace tavrin::shell {

// SIGTERM (a session logout), SIGINT (Ctrl+C) and SIGHUP (its terminal closed) end the program
// the way Quit does: through an exit request with code 0, so the exit clean-ups (the tray item
// and its icon folder, downloads under way) run. Handled on the main loop, never inside the
// signal handler itself.
void end_on_termination_signals(AppControl& app);

}  // namespace tavrin::shell
