#pragma once

#include "app_control/window_control.hpp"

namespace tavrin::shell {

// SIGTERM (a session logout) and SIGINT end the program the way Quit does: through an exit
// request with code 0, so the exit clean-ups (the tray item and its icon folder) run. Handled on
// the main loop, never inside the signal handler itself.
void end_on_termination_signals(AppControl& app);

}  // namespace tavrin::shell
