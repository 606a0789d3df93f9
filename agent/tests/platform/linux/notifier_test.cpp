/*
 * Tests the Linux desktop notifier against a fake notification server started outside the process.
 * The server's pid, capability file and call log come from environment variables, and without them
 * each test is skipped. FakeServer clears the log on construction, sets the capabilities the
 * server reports, and can freeze or thaw it with SIGSTOP and SIGCONT. Tests then poll the log, one
 * JSON object per line, for the Notify calls it received.
 */
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "commands/command_services.hpp"
#include "config/product.hpp"
#include "platform/notifier.hpp"

namespace tavrin {
namespace {

using nlohmann::json;

// An unset variable gives the empty string that SetUp uses to skip.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The fake server's log of Notify calls (see fake_notifications.py).
class FakeServer {
  public:
    // Removing the log starts each test from zero records; removing a missing file is not an
    // error.
    FakeServer()
        : log_(environment("FAKE_NOTIFICATIONS_LOG")),
          caps_(environment("FAKE_NOTIFICATIONS_CAPS")),
          pid_(std::atoi(environment("FAKE_NOTIFICATIONS_PID").c_str())) {
        std::filesystem::remove(log_);
    }

    void set_capabilities(std::string_view caps) const { std::ofstream(caps_) << caps; }
    void pause() const { ::kill(pid_, SIGSTOP); }
    void resume() const { ::kill(pid_, SIGCONT); }

    // Waits (bounded) until `count` notifications are logged, and answers those logged.
    std::vector<json> wait_for(std::size_t count) const {
        std::vector<json> records;
        // 1500 tries of 20 ms bound the wait near 30 seconds. The log is reread whole on each try.
        // On timeout, fewer than `count` records come back, and the tests' size checks report
        // that.
        for (int attempt = 0; attempt < 1500; ++attempt) {
            records.clear();
            std::ifstream in(log_);
            for (std::string line; std::getline(in, line);) {
                records.push_back(json::parse(line));
            }
            if (records.size() >= count) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return records;
    }

  private:
    std::string log_;
    std::string caps_;
    int pid_;
};

// Window and app controls that do nothing and report success.
struct NullWindow : WindowControl {
    bool show() override { return true; }
    bool hide() override { return true; }
    bool focus() override { return true; }
    std::optional<bool> is_minimized() override { return false; }
};

struct NullApp : AppControl {
    void request_exit(int) override {}
    WindowControl* main_window() override { return nullptr; }
};

class NotifierTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (environment("FAKE_NOTIFICATIONS_PID").empty()) {
            GTEST_SKIP() << "needs the fake notification server (run_with_fake_notifications.sh)";
        }
    }
    FakeServer server;
};

// Freezing the server before invoke means an answer that arrives while it is stopped could not
// have waited for the display.
TEST_F(NotifierTest, TheCommandAnswersFirstAndTheServerGetsTheExactTitleAndBody) {
    server.set_capabilities("body,actions");
    AppState state;
    NullApp app;
    NullWindow window;
    commands::CommandServices services;
    services.notifier = make_notifier(std::string(product::name), std::string(product::identifier));
    auto handler = commands::make_command_handler(state, app, std::move(services));

    // With the server frozen nothing can be shown, so an answer now proves the command did
    // not wait for the display.
    server.pause();
    auto answer = handler->invoke(
        "show_notification",
        {{"title", "New task: <Q4> & \"report\""}, {"body", "Due 5 PM\nline <b>2</b>"}}, window);
    server.resume();
    ASSERT_TRUE(answer && answer->ok());
    EXPECT_TRUE(answer->value().is_null());

    const auto records = server.wait_for(1);
    ASSERT_EQ(records.size(), 1U);
    // The title and body must arrive byte for byte, with replaces_id 0, no actions, the
    // desktop-entry hint, and expire_timeout -1.
    EXPECT_EQ(records[0], json({{"app_name", "Tavrin Agent"},
                                {"replaces_id", 0},
                                {"app_icon", ""},
                                {"summary", "New task: <Q4> & \"report\""},
                                {"body", "Due 5 PM\nline <b>2</b>"},
                                {"actions", json::array()},
                                {"hints", {{"desktop-entry", "com.moxel.tavrinagent"}}},
                                {"expire_timeout", -1}}));
}

// Once the server advertises body-markup, &, <, >, " and ' in the body become entities, while the
// summary stays unescaped.
TEST_F(NotifierTest, ABodyIsEscapedForAServerThatReadsMarkup) {
    server.set_capabilities("body,body-markup");
    auto notifier = make_notifier("Tavrin Agent", "com.moxel.tavrinagent");
    notifier->show("Alert <1> & co", "<a href=\"http://x\">click</a> & 'more'");
    const auto records = server.wait_for(1);
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0]["summary"], "Alert <1> & co");
    EXPECT_EQ(records[0]["body"],
              "&lt;a href=&quot;http://x&quot;&gt;click&lt;/a&gt; &amp; &apos;more&apos;");
}

// Only the two later notifications are expected, in order, so the failure of one show neither
// blocks nor reorders the ones after it.
TEST_F(NotifierTest, AFailedNotificationIsDroppedAndLaterOnesAreStillShownInOrder) {
    server.set_capabilities("body");
    auto notifier = make_notifier("Tavrin Agent", "com.moxel.tavrinagent");
    notifier->show("fail", "refused by the server");
    notifier->show("first", "1");
    notifier->show("second", "2");
    const auto records = server.wait_for(2);
    ASSERT_EQ(records.size(), 2U);
    EXPECT_EQ(records[0]["summary"], "first");
    EXPECT_EQ(records[1]["summary"], "second");
}

// 0xFF is never valid in UTF-8. It must be replaced with the three-byte replacement character
// rather than dropping the notification.
TEST_F(NotifierTest, InvalidUtf8IsRepairedRatherThanDropped) {
    server.set_capabilities("body");
    auto notifier = make_notifier("Tavrin Agent", "com.moxel.tavrinagent");
    notifier->show("bad \xFF title", "ok");
    const auto records = server.wait_for(1);
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0]["summary"], "bad \xEF\xBF\xBD title");
}

}  // namespace
}  // namespace tavrin
