#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include <gio/gio.h>

#include "platform/notifier.hpp"

namespace tavrin {
namespace {

constexpr const char* service = "org.freedesktop.Notifications";
constexpr const char* object_path = "/org/freedesktop/Notifications";
constexpr const char* interface = "org.freedesktop.Notifications";
constexpr int call_timeout_ms = 10'000;

struct Notification {
    std::string title;
    std::string body;
};

// Whether the server renders markup in the body, so that literal text must be escaped.
bool server_reads_body_markup(GDBusConnection* bus) {
    g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
        bus, service, object_path, interface, "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"),
        G_DBUS_CALL_FLAGS_NONE, call_timeout_ms, nullptr, nullptr);
    if (!reply) {
        return false;
    }
    g_autofree const gchar** capabilities = nullptr;
    g_variant_get(reply, "(^a&s)", &capabilities);
    for (const gchar** capability = capabilities; capability && *capability; ++capability) {
        if (g_str_equal(*capability, "body-markup")) {
            return true;
        }
    }
    return false;
}

// Sends one notification through the desktop's notification service; failures are dropped.
void send_notification(const std::string& app_name, const std::string& app_id,
                       const Notification& notification) {
    g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) {
        return;
    }
    g_autofree gchar* title = g_utf8_make_valid(notification.title.c_str(),
                                                static_cast<gssize>(notification.title.size()));
    g_autofree gchar* body =
        g_utf8_make_valid(notification.body.c_str(), static_cast<gssize>(notification.body.size()));
    if (server_reads_body_markup(bus)) {
        g_autofree gchar* plain = std::exchange(body, nullptr);
        body = g_markup_escape_text(plain, -1);
    }

    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(app_id.c_str()));
    const gchar* const no_actions[] = {nullptr};
    GVariant* arguments = g_variant_new("(susss^as@a{sv}i)", app_name.c_str(), 0U, "", title, body,
                                        no_actions, g_variant_builder_end(&hints), -1);
    g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
        bus, service, object_path, interface, "Notify", arguments, G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, call_timeout_ms, nullptr, nullptr);
}

// Shows notifications on a worker thread of its own, in the order asked, so that show()
// never waits for the session bus.
class DbusNotifier : public Notifier {
  public:
    DbusNotifier(std::string app_name, std::string app_id)
        : app_name_(std::move(app_name)), app_id_(std::move(app_id)), worker_([this] { run(); }) {}

    ~DbusNotifier() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        worker_.join();
    }

    void show(std::string title, std::string body) override {
        {
            std::lock_guard lock(mutex_);
            pending_.push_back({std::move(title), std::move(body)});
        }
        wake_.notify_one();
    }

  private:
    void run() {
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
            if (stopping_) {
                return;
            }
            Notification next = std::move(pending_.front());
            pending_.pop_front();
            lock.unlock();
            send_notification(app_name_, app_id_, next);
            lock.lock();
        }
    }

    const std::string app_name_;
    const std::string app_id_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Notification> pending_;
    bool stopping_ = false;
    std::thread worker_;  // last: starts once everything it uses exists
};

}  // namespace

std::unique_ptr<Notifier> make_notifier(std::string app_name, std::string app_id) {
    return std::make_unique<DbusNotifier>(std::move(app_name), std::move(app_id));
}

}  // namespace tavrin
