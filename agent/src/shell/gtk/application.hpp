#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <gtk/gtk.h>

#include "app_control/window_control.hpp"
#include "assets/asset_table.hpp"
#include "commands/app_state.hpp"
#include "commands/command_handler.hpp"
#include "common/result.hpp"
#include "shell/app_context.hpp"
#include "shell/setup_error.hpp"

namespace tavrin::shell {

class Application;
class Shell;

// Called once when the event loop is ready, after the window "main" exists (the tray's setup).
using SetupHook = std::function<Result<void, SetupError>(Application&)>;
// The window operations of the window "main" (the tray's window behaviour).
using WindowControlFactory = std::function<std::unique_ptr<WindowControl>(GtkWindow*)>;
using HandlerFactory = std::function<std::unique_ptr<CommandHandler>(AppState&, AppControl&)>;

// What a program plugs into the shell.
struct ProgramParts {
    assets::AssetTable page_assets;
    HandlerFactory make_command_handler;
    SetupHook setup_hook;                      // none: nothing to set up
    WindowControlFactory make_window_control;  // none: plain show/hide/focus
};

// The running application as handlers see it; lives until the process ends.
class Application final : public AppControl {
  public:
    explicit Application(Shell& shell) : shell_(shell) {}

    // Posts the exit to the event loop: at its next turn the clean-ups run, the windows are
    // hidden and the process ends with `code`.
    void request_exit(int code) override;
    WindowControl* main_window() override;

    GtkWindow* main_gtk_window();
    const AppContext& context() const;
    const std::optional<RgbaImage>& default_window_icon() const;
    // Runs on the main thread at every end of the program (e.g. removing the tray icon): when an
    // exit request is carried out, and at a fatal failure met on the main thread.
    void add_exit_cleanup(std::function<void()> cleanup);

  private:
    Shell& shell_;
};

// Builds the application context on its own thread, then the application, and runs the event
// loop on the calling (main) thread. Never returns: the process ends inside the loop, with the
// requested exit code or with 101 after a fatal failure.
[[noreturn]] void run(ProgramParts parts);

}  // namespace tavrin::shell
