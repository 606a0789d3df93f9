/*
 * Builds the application context on a helper thread, starts GTK and creates one Shell that lives
 * until _exit. Shell::start wires up the command handler, router, web context, downloads, exit
 * clean-ups and signals. It then defers window creation and the setup hook to the loop's first
 * idle turn. Each page message reaches the router with a CallSite built from the window's control
 * and info. Exit requests are posted at high priority and end with the clean-ups and then _exit,
 * so no destructor ever runs. Application forwards its calls to the shell.
 */
#include "shell/gtk/application.hpp"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "config/product.hpp"
#include "shell/callback_guard.hpp"
#include "shell/command_router.hpp"
#include "shell/context_thread.hpp"
#include "shell/failure_report.hpp"
#include "shell/gtk/background_motion.hpp"
#include "shell/gtk/download_handler.hpp"
#include "shell/gtk/end_signals.hpp"
#include "shell/gtk/gio_opener.hpp"
#include "shell/gtk/gobject_ptr.hpp"
#include "shell/gtk/gtk_window_info.hpp"
#include "shell/gtk/page_view.hpp"
#include "shell/gtk/plain_window_control.hpp"
#include "shell/gtk/script_dialogs.hpp"
#include "shell/tray/main_window_lookup.hpp"

namespace tavrin::shell {

// Everything the shell owns for the run. Created once in run() and never destroyed: the
// process ends with _exit while it is still alive.
class Shell {
  public:
    // Members initialise in declaration order, and shell_commands_ is built from context_ and
    // opener_, so it must stay declared after both.
    Shell(ProgramParts parts, AppContext context)
        : parts_(std::move(parts)),
          context_(std::move(context)),
          application_(*this),
          shell_commands_(
              AppInfo{context_.package.name, context_.config.version, context_.config.identifier},
              context_.permissions, opener_) {}

    void start(AppState& state) {
        // The router keeps references to the permissions, the shell commands and this handler, so
        // the handler must be made before it.
        handler_ = parts_.make_command_handler(state, application_);
        router_ = std::make_unique<CommandRouter>(context_.permissions, shell_commands_, *handler_);
        web_context_ = create_web_context(context_);
        handle_downloads(web_context_, staging_folders_);
        // A download under way at exit, a fatal one included, leaves no partial file behind.
        add_exit_cleanup([this] { staging_folders_.close_all(); });
        end_on_termination_signals(application_);
        // Windows are created only once the loop runs, so window failures and the setup hook
        // happen inside the loop.
        g_idle_add(on_loop_ready, this);
    }

    void request_exit(int code) {
        exit_code_ = code;
        // High priority puts the exit ahead of ordinary pending events. A second request made
        // before the first runs replaces the stored code.
        g_idle_add_full(G_PRIORITY_HIGH, on_exit_request, this, nullptr);
    }

    GtkWindow* gtk_window() const { return window_; }
    WindowControl* window_control() const { return window_control_.get(); }
    const AppContext& context() const { return context_; }

  private:
    static gboolean on_loop_ready(gpointer self) {
        guard_callback([&] { static_cast<Shell*>(self)->ready(); });
        return G_SOURCE_REMOVE;
    }

    static gboolean on_exit_request(gpointer self) {
        guard_callback([&] { static_cast<Shell*>(self)->exit_now(); });
        return G_SOURCE_REMOVE;
    }

    void ready() {
        for (const auto& window : context_.config.windows) {
            if (window.create_at_start) {
                // A window that fails to appear ends the process with 101 before the setup hook is
                // reached.
                if (auto created = create_window(window); !created) {
                    fail_fatally("Failed to setup app: " + created.error());
                }
            }
        }
        if (parts_.setup_hook) {
            if (auto setup = parts_.setup_hook(application_); !setup) {
                fail_setup(setup.error());
            }
        }
    }

    Result<void> create_window(const WindowConfig& config) {
        page_ = std::make_unique<PageView>(
            web_context_, context_,
            [this, label = config.label](std::string_view message, bool local_origin) {
                CallSite site{label, local_origin, *window_control_, *window_info_};
                return router_->handle_message(message, site);
            });
        GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        // On this path page_ stays set and window_ stays null, but the caller ends the process
        // anyway.
        if (!widget || !page_->widget()) {
            return fail("cannot create the window \"" + config.label + "\"");
        }
        window_ = GTK_WINDOW(widget);
        gtk_window_set_title(window_, config.title.c_str());
        gtk_window_set_decorated(window_, config.decorations);
        gtk_window_set_skip_taskbar_hint(window_, config.skip_taskbar);
        gtk_window_set_keep_above(window_, config.always_on_top);
        gtk_window_set_accept_focus(window_, config.focusable);
        gtk_window_set_deletable(window_, config.closable);
        // The content area has the configured size; without resizing it keeps exactly that.
        gtk_widget_set_size_request(page_->widget(), static_cast<int>(config.width),
                                    static_cast<int>(config.height));
        gtk_window_set_resizable(window_, config.resizable);
        gtk_container_add(GTK_CONTAINER(window_), page_->widget());
        pause_motion_while_inactive(window_, WEBKIT_WEB_VIEW(page_->widget()));
        show_script_dialogs_as_window(window_, WEBKIT_WEB_VIEW(page_->widget()));
        set_window_icon();

        window_info_ = std::make_unique<GtkWindowInfo>(window_, page_->widget());
        // A program's own factory takes the place of the plain show/hide/focus control for this
        // window.
        window_control_ = parts_.make_window_control
                              ? parts_.make_window_control(window_)
                              : std::make_unique<PlainWindowControl>(window_);
        page_->load(config.start_page);
        // A window that is not visible is still created and loaded; focus applies only to a shown
        // one.
        if (config.visible) {
            gtk_widget_show_all(widget);
            if (config.focus) {
                gtk_window_present(window_);
            }
        }
        return {};
    }

    void set_window_icon() {
        const auto& icon = context_.default_window_icon;
        if (!icon) {
            return;
        }
        // The icon is RGBA at 8 bits per channel, so each row takes width*4 bytes; a 16 by 16 icon
        // has rows of 64 bytes and 1024 bytes in all.
        GBytes* bytes = g_bytes_new(icon->pixels.data(), icon->pixels.size());
        GObjectPtr<GdkPixbuf> pixbuf(gdk_pixbuf_new_from_bytes(
            bytes, GDK_COLORSPACE_RGB, TRUE, 8, icon->width, icon->height, icon->width * 4));
        // The pixbuf holds its own reference to the bytes, so ours is dropped at once.
        g_bytes_unref(bytes);
        gtk_window_set_icon(window_, pixbuf.get());
    }

    [[noreturn]] void exit_now() {
        // The clean-ups run first, on the main thread, so each can still use the window and the
        // shell's data.
        run_exit_cleanups();
        if (window_) {
            gtk_widget_hide(GTK_WIDGET(window_));
        }
        std::fflush(stdout);
        std::fflush(stderr);
        // _exit: no static destructors while a tracking task may still run on its own threads.
        _exit(exit_code_);
    }

    ProgramParts parts_;
    AppContext context_;
    Application application_;
    GioOpener opener_;
    ShellCommands shell_commands_;
    std::unique_ptr<CommandHandler> handler_;
    std::unique_ptr<CommandRouter> router_;
    WebKitWebContext* web_context_ = nullptr;
    std::unique_ptr<PageView> page_;
    GtkWindow* window_ = nullptr;
    std::unique_ptr<GtkWindowInfo> window_info_;
    std::unique_ptr<WindowControl> window_control_;
    StagingFolders staging_folders_;
    int exit_code_ = 0;

    friend class Application;
};

void Application::request_exit(int code) {
    shell_.request_exit(code);
}
// Builds one entry per start-up window, all sharing the single control, and lets get_main_window
// pick one; with no control yet, the list is empty.
WindowControl* Application::main_window() {
    // The shell creates one web view per window, labelled like its window.
    std::vector<WebViewEntry> web_views;
    if (WindowControl* control = shell_.window_control()) {
        for (const auto& window : shell_.context().config.windows) {
            if (window.create_at_start) {
                web_views.push_back({window.label, window.label, control});
            }
        }
    }
    return get_main_window(web_views);
}
GtkWindow* Application::main_gtk_window() {
    return shell_.gtk_window();
}
const AppContext& Application::context() const {
    return shell_.context();
}
const std::optional<RgbaImage>& Application::default_window_icon() const {
    return shell_.context().default_window_icon;
}
void Application::add_exit_cleanup(std::function<void()> cleanup) {
    shell::add_exit_cleanup(std::move(cleanup));
}

namespace {

// Includes the DISPLAY value when one is set, so the report names the display that could not be
// opened.
std::string display_failure() {
    const char* display = g_getenv("DISPLAY");
    if (display && *display) {
        return std::string("cannot open display ") + display;
    }
    return "cannot open display: no display is set";
}

}  // namespace

void run(ProgramParts parts) {
    // The one shared tracking state; handed to the command handler by reference.
    static AppState state;

    // The assets move to the context thread; the result is checked at once, and a failure ends the
    // process with 101.
    auto page_assets = std::move(parts.page_assets);
    auto context = build_context_on_thread(std::move(page_assets), [](assets::AssetTable table) {
        return generate_context(std::move(table));
    });
    if (!context) {
        fail_fatally(context.error());
    }

    // GTK starts on this thread only after the context is built; with no usable display the
    // process ends with 101.
    if (!gtk_init_check(nullptr, nullptr)) {
        fail_fatally("error while running application: " + display_failure());
    }
    g_set_application_name(std::string(product::name).c_str());

    // Lives for the rest of the process, which ends by _exit.
    auto* shell = new Shell(std::move(parts), std::move(context).value());
    // start runs before the loop begins; windows appear only once gtk_main reaches its first idle
    // turn.
    guard_callback([&] { shell->start(state); });
    gtk_main();
    // gtk_main only returns if something quits the loop behind our back; end as after Quit.
    std::fflush(stdout);
    _exit(0);
}

}  // namespace tavrin::shell
