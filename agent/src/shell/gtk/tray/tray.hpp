#pragma once

// What the shell calls to give the window "main" its tray icon and its close/minimise behaviour.
//
//   auto window_control = tavrin::make_window_control(window);   // before the window is shown
//   tavrin::connect_window_events(*window_control);
//   ... the event loop is ready, window "main" exists ...
//   auto tray = tavrin::setup_tray(app, context.default_window_icon);
//   if (!tray) -> shell::fail_setup(tray.error()): a report on standard error, exit code 101
//   keep *tray alive until exit (its destructor removes the icon).

#include <gtk/gtk.h>

#include <memory>
#include <optional>

#include "app_control/window_control.hpp"
#include "common/result.hpp"
#include "common/rgba_image.hpp"
#include "shell/gtk/tray/tray_icon.hpp"
#include "shell/setup_error.hpp"

namespace tavrin {

class GtkWindowControl;

// Creates the tray icon with its menu (Show, Quit) for the rest of the run. Menu clicks go to
// on_tray_menu_event with `app`, which must outlive the returned icon. Without a default window
// icon the program cannot go on: that is a fatal failure, not an error.
Result<TrayIcon, shell::SetupError> setup_tray(AppControl& app,
                                               const std::optional<RgbaImage>& default_window_icon);

// The window operations of a GTK top-level window (show, hide, focus, is-minimised).
std::unique_ptr<GtkWindowControl> make_window_control(GtkWindow* window);

// Routes the window's close requests and its minimise/restore changes to on_window_event:
// closing and minimising hide the window; it never closes. `control` must live as long as the
// window.
void connect_window_events(GtkWindowControl& control);

}  // namespace tavrin
