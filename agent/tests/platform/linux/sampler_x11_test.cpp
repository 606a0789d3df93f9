#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "platform/foreground_sampler.hpp"
#include "platform/idle_source.hpp"
#include "x_session.hpp"

namespace tavrin {
namespace {

using namespace std::chrono_literals;
using testing::XSession;

std::string own_executable_name() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path);
    std::string text(path, n > 0 ? static_cast<std::size_t>(n) : 0);
    return text.substr(text.rfind('/') + 1);
}

// The first sample with `name` in front, waiting up to 10 s for it.
std::optional<ForegroundSample> wait_for_front(ForegroundSampler& sampler,
                                               const std::string& name) {
    for (int i = 0; i < 400; ++i) {
        auto sample = sampler.sample();
        if (sample && sample->process_name == name) {
            return sample;
        }
        std::this_thread::sleep_for(25ms);
    }
    return std::nullopt;
}

std::string process_in_front(ForegroundSampler& sampler) {
    auto sample = sampler.sample();
    return sample ? sample->process_name : std::string();
}

// Windows made by the test itself, so their title and process ID are known exactly.
class TestWindows {
  public:
    // On $DISPLAY unless told another display name.
    explicit TestWindows(const char* display = nullptr) : c_(xcb_connect(display, nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    }
    ~TestWindows() { xcb_disconnect(c_); }

    struct Properties {
        std::optional<std::string> net_wm_name;
        std::optional<std::string> wm_name;
        std::optional<std::uint32_t> net_wm_pid = static_cast<std::uint32_t>(getpid());
        const char* wm_name_type = "STRING";
    };

    xcb_window_t create(const Properties& p) {
        const xcb_window_t w = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, root_, 10, 10, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        if (p.net_wm_name) {
            set(w, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, *p.net_wm_name);
        }
        if (p.wm_name) {
            set(w, XCB_ATOM_WM_NAME, atom(p.wm_name_type), 8, *p.wm_name);
        }
        if (p.net_wm_pid) {
            claim_pid(w, *p.net_wm_pid);
        }
        xcb_map_window(c_, w);
        xcb_flush(c_);
        return w;
    }

    // Asks the window manager to activate `w` until it reports it active (a window that is
    // not managed yet ignores the request).
    bool activate(xcb_window_t w) {
        for (int i = 0; i < 400; ++i) {
            if (i % 10 == 0) {
                request_activation(w);
            }
            if (active() == w) {
                return true;
            }
            std::this_thread::sleep_for(25ms);
        }
        return false;
    }

    // What a window manager would do: name `w` the active window.
    void mark_active(xcb_window_t w) {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, root_, atom("_NET_ACTIVE_WINDOW"),
                            XCB_ATOM_WINDOW, 32, 1, &w);
        sync();
    }

    // Writes `pid` into the window's _NET_WM_PID, as any client may, even into another's window.
    void claim_pid(xcb_window_t w, std::uint32_t pid) {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL,
                            32, 1, &pid);
        sync();
    }

    void destroy(xcb_window_t w) {
        xcb_destroy_window(c_, w);
        xcb_flush(c_);
    }

    xcb_window_t active() {
        auto* reply = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, root_, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1),
            nullptr);
        xcb_window_t w = XCB_NONE;
        if (reply && xcb_get_property_value_length(reply) == 4) {
            std::memcpy(&w, xcb_get_property_value(reply), 4);
        }
        std::free(reply);
        return w;
    }

  private:
    // Returns once the server has handled every request sent before, so another client sees them.
    void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

    void request_activation(xcb_window_t w) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = w;
        event.type = atom("_NET_ACTIVE_WINDOW");
        event.data.data32[0] = 2;  // from a pager: honoured at once
        xcb_send_event(c_, 0, root_,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(c_);
    }

    xcb_atom_t atom(const char* name) {
        auto* reply = xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return a;
    }
    void set(xcb_window_t w, xcb_atom_t property, xcb_atom_t type, int format,
             const std::string& v) {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, property, type,
                            static_cast<std::uint8_t>(format), static_cast<std::uint32_t>(v.size()),
                            v.data());
    }

    xcb_connection_t* c_;
    xcb_window_t root_;
};

class SamplerX11 : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { session_ = new XSession(/*with_window_manager=*/true); }
    static void TearDownTestSuite() {
        delete session_;
        session_ = nullptr;
    }
    static XSession* session_;
};
XSession* SamplerX11::session_ = nullptr;

TEST_F(SamplerX11, ActiveWindowGivesProcessFileNameAndExactTitle) {
    TestWindows windows;
    auto sampler = make_foreground_sampler();
    const std::string title = "Report \xE2\x80\x94 Caf\xC3\xA9 \xF0\x9F\x98\x80 Draft";
    const xcb_window_t w = windows.create({title, "ignored legacy name"});
    ASSERT_TRUE(windows.activate(w));
    auto sample = sampler->sample();
    ASSERT_TRUE(sample.has_value());
    EXPECT_EQ(sample->process_name, own_executable_name());
    EXPECT_EQ(sample->window_title, title);

    // A second window: the sampler follows the activation, on the same connection.
    const xcb_window_t other = windows.create({"draft", std::nullopt});
    ASSERT_TRUE(windows.activate(other));
    EXPECT_EQ(sampler->sample()->window_title, "draft") << "case is kept, nothing cached";
    windows.destroy(other);
    windows.destroy(w);
}

TEST_F(SamplerX11, TitleFallsBackToWmNameAndIsCutAt511Units) {
    TestWindows windows;
    auto sampler = make_foreground_sampler();
    const xcb_window_t legacy = windows.create({std::nullopt, "caf\xE9"});
    ASSERT_TRUE(windows.activate(legacy));
    EXPECT_EQ(sampler->sample()->window_title, "caf\xC3\xA9");

    const xcb_window_t untitled = windows.create({});
    ASSERT_TRUE(windows.activate(untitled));
    auto sample = sampler->sample();
    ASSERT_TRUE(sample.has_value()) << "no title is the empty title, not a failure";
    EXPECT_EQ(sample->window_title, "");

    const xcb_window_t long_title = windows.create({std::string(700, 'T'), std::nullopt});
    ASSERT_TRUE(windows.activate(long_title));
    EXPECT_EQ(sampler->sample()->window_title, std::string(511, 'T'));
    for (auto w : {legacy, untitled, long_title}) {
        windows.destroy(w);
    }
}

// Programs without _NET_WM_NAME (xterm among them) give WM_NAME in one of three encodings.
TEST_F(SamplerX11, LegacyTitlesAreDecodedByTheirEncoding) {
    const std::string replacement = "\xEF\xBF\xBD";
    struct Case {
        const char* type;
        std::string bytes;
        std::string title;
    };
    const Case cases[] = {
        {"STRING", "Caf\xE9 \xB5", "Caf\xC3\xA9 \xC2\xB5"},
        {"UTF8_STRING", "\xCE\xB1\xCE\xB2 \xD0\x96", "\xCE\xB1\xCE\xB2 \xD0\x96"},
        // ISO 8859-7 (Greek) and ISO 8859-5 (Cyrillic) designated into the right half.
        {"COMPOUND_TEXT", "vi \x1B-F\xE1\xE2\xE3.txt", "vi \xCE\xB1\xCE\xB2\xCE\xB3.txt"},
        {"COMPOUND_TEXT", "\x1B-L\xB0\xB1 ~/\x1B-A\xE9", "\xD0\x90\xD0\x91 ~/\xC3\xA9"},
        {"COMPOUND_TEXT", "caf\xE9", "caf\xC3\xA9"},  // Latin-1 until told otherwise
        {"COMPOUND_TEXT", "cut \x1B", "cut " + replacement},
    };
    TestWindows windows;
    auto sampler = make_foreground_sampler();
    for (const Case& c : cases) {
        TestWindows::Properties properties;
        properties.wm_name = c.bytes;
        properties.wm_name_type = c.type;
        const xcb_window_t w = windows.create(properties);
        ASSERT_TRUE(windows.activate(w)) << c.type;
        auto sample = sampler->sample();
        ASSERT_TRUE(sample.has_value()) << c.type;
        EXPECT_EQ(sample->window_title, c.title) << c.type << " " << c.bytes;
        EXPECT_EQ(sample->window_title.find('\x1B'), std::string::npos);
        windows.destroy(w);
    }
}

// xterm sets no _NET_WM_NAME and gives its title as compound text.
TEST_F(SamplerX11, XtermWithAGreekAndCyrillicTitle) {
    const std::string title = "\xCE\xB1\xCE\xB2 \xD0\x96 caf\xC3\xA9";
    testing::ChildProcess xterm(
        {"env", "LC_ALL=C.UTF-8", "xterm", "-T", title, "-e", "sleep", "60"});
    auto sampler = make_foreground_sampler();
    auto sample = wait_for_front(*sampler, "xterm");
    ASSERT_TRUE(sample) << "xterm never came to the front";
    EXPECT_EQ(sample->window_title, title);
}

// Any client can write any number into _NET_WM_PID; the server knows which process holds the
// connection that made a window.
TEST_F(SamplerX11, WindowIsCreditedToTheProcessThatMadeIt) {
    auto sampler = make_foreground_sampler();
    TestWindows windows;
    testing::ChildProcess xterm({"xterm", "-T", "claims to be the test", "-e", "sleep", "60"});
    ASSERT_TRUE(wait_for_front(*sampler, "xterm")) << "xterm never came to the front";
    windows.claim_pid(windows.active(), static_cast<std::uint32_t>(getpid()));
    EXPECT_EQ(process_in_front(*sampler), "xterm");

    testing::ChildProcess sleeper({"sleep", "60"});
    const std::optional<std::uint32_t> claims[] = {static_cast<std::uint32_t>(sleeper.pid()),
                                                   std::nullopt};
    for (const auto& claim : claims) {
        const xcb_window_t w = windows.create({"ours", std::nullopt, claim});
        ASSERT_TRUE(windows.activate(w));
        EXPECT_EQ(process_in_front(*sampler), own_executable_name())
            << (claim ? "_NET_WM_PID " + std::to_string(*claim) : "no _NET_WM_PID");
        windows.destroy(w);
    }
}

// Where the server cannot name a window's owner (it lacks X-Resource, or the client reached it
// over TCP, as from another host), _NET_WM_PID stands in; a window without it gives no sample.
TEST(ServerThatCannotNameTheOwnerX11, NetWmPidStandsIn) {
    struct Case {
        const char* name;
        std::vector<std::string> server_options;
        bool client_over_tcp;
    };
    const Case cases[] = {
        {"no X-Resource", {"-extension", "X-Resource"}, false},
        {"client over TCP", {"-listen", "tcp"}, true},
    };
    testing::ChildProcess sleeper({"sleep", "60"});
    for (const Case& c : cases) {
        XSession session(false, c.server_options);
        const std::string display =
            c.client_over_tcp ? "127.0.0.1" + session.display() : session.display();
        TestWindows windows(display.c_str());
        auto sampler = make_foreground_sampler();

        const xcb_window_t claims_sleeper =
            windows.create({"claims", std::nullopt, static_cast<std::uint32_t>(sleeper.pid())});
        windows.mark_active(claims_sleeper);
        EXPECT_EQ(process_in_front(*sampler), "sleep") << c.name;

        const xcb_window_t anonymous = windows.create({"no pid", std::nullopt, std::nullopt});
        windows.mark_active(anonymous);
        EXPECT_FALSE(sampler->sample().has_value()) << c.name;
    }
}

TEST_F(SamplerX11, InputResetsTheIdleTime) {
    auto idle = make_idle_source();
    std::this_thread::sleep_for(1500ms);
    auto before = idle->read();
    ASSERT_TRUE(before.has_value());
    const std::uint32_t idle_before = before->tick_count - before->last_input_tick;
    EXPECT_GE(idle_before, 1400u);

    ASSERT_EQ(testing::run_command({"xdotool", "mousemove_relative", "--", "7", "5"}), 0);
    auto after = idle->read();
    ASSERT_TRUE(after.has_value());
    EXPECT_LT(after->tick_count - after->last_input_tick, idle_before);
}

// Without a window manager nothing is active; the sampler and the idle source keep one
// connection and open a new one (to the server $DISPLAY names then) once theirs is broken.
TEST(BareServerX11, NoActiveWindowAndReconnectAfterTheServerGoes) {
    auto first = std::make_unique<XSession>(false);
    auto idle = make_idle_source();
    auto sampler = make_foreground_sampler();
    ASSERT_TRUE(idle->read().has_value());
    EXPECT_FALSE(sampler->sample().has_value());
    first->stop();
    EXPECT_FALSE(idle->read().has_value());
    EXPECT_FALSE(sampler->sample().has_value());
    XSession second(false);
    EXPECT_TRUE(idle->read().has_value());
}

}  // namespace
}  // namespace tavrin
