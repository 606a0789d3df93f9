/*
 * Routes SIGTERM, SIGINT and SIGHUP through GLib's main-loop signal sources to an exit request
 * with code 0.
 */
#include "shell/gtk/end_signals.hpp"

#include <glib-unix.h>

#include <csignal>

#include "shell/callback_guard.hpp"

namespace tavrin::shell {
namespace {

gboolean on_termination_signal(gpointer app) {
    guard_callback([&] { static_cast<AppControl*>(app)->request_exit(0); });
    // The source stays installed, so a later signal asks again.
    return G_SOURCE_CONTINUE;
}

}  // namespace

void end_on_termination_signals(AppControl& app) {
    for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        g_unix_signal_add(signal_number, on_termination_signal, &app);
    }
}

}  // namespace tavrin::shell
