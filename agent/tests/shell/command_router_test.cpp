/*
 * Tests CommandRouter's decisions for command names, grants and bridge messages. RecordingHandler
 * answers two program commands, fails one and answers nothing for the rest, recording every name
 * and argument set. The window fakes set touched when a state-changing method runs, so a refused
 * call can be shown to have done nothing. RecordingOpener records each URL and path instead of
 * opening it. Bridge wires these to a page grant, ShellCommands and the router, and each test
 * builds a fresh Bridge or fresh cases so records never leak between checks.
 */
#include "shell/command_router.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tavrin::shell {
namespace {

using json = nlohmann::json;
using ordered_json = nlohmann::ordered_json;

class RecordingHandler final : public CommandHandler {
  public:
    // Records the name and arguments before choosing an answer, so unknown names are recorded too.
    // nullopt means the handler has no such command, which the router answers as not found.
    std::optional<Result<ordered_json>> invoke(std::string_view name, const json& args,
                                               WindowControl&) override {
        calls.emplace_back(name);
        last_args = args;
        if (name == "get_supabase_config") {
            ordered_json config;
            config["url"] = "https://backend.example";
            config["key"] = "public-key";
            return Result<ordered_json>(config);
        }
        if (name == "save_and_open_document") {
            return Result<ordered_json>(fail("Failed to create file: denied"));
        }
        return std::nullopt;
    }
    std::vector<std::string> calls;
    json last_args;
};

class FakeWindowControl final : public WindowControl {
  public:
    // The assignment both sets touched and returns true.
    bool show() override { return touched = true; }
    bool hide() override { return touched = true; }
    bool focus() override { return touched = true; }
    std::optional<bool> is_minimized() override { return false; }
    bool touched = false;
};

class FakeWindow final : public WindowInfo {
  public:
    std::string title() override { return "Tavrin Agent"; }
    bool is_visible() override { return true; }
    bool is_focused() override { return true; }
    bool is_minimized() override { return false; }
    bool is_maximized() override { return false; }
    bool is_resizable() override { return false; }
    bool is_decorated() override { return true; }
    std::pair<int, int> inner_size() override { return {660, 560}; }
    double scale_factor() override { return 1.0; }
    void toggle_maximize() override { touched = true; }

    bool touched = false;
};

class RecordingOpener final : public Opener {
  public:
    Result<void> open_url(const std::string& url) override {
        opened.push_back(url);
        return {};
    }
    Result<void> reveal_in_folder(const std::string& path) override {
        revealed.push_back(path);
        return {};
    }
    std::vector<std::string> opened;
    std::vector<std::string> revealed;
};

// Members are initialized in declaration order. shell needs grant and opener, and router needs
// grant, shell and handler, so moving a member above one it uses would pass it an unconstructed
// object.
struct Bridge {
    PermissionGrant grant = page_grant();
    RecordingOpener opener;
    ShellCommands shell{AppInfo{"Tavrin Agent", "1.0.2", "com.moxel.tavrinagent"}, grant, opener};
    RecordingHandler handler;
    FakeWindow window;
    FakeWindowControl control;
    CommandRouter router{grant, shell, handler};

    // By default a call comes from the main window on the local origin with an empty object as
    // arguments.
    Result<ordered_json> call(std::string_view name, const json& args = json::object(),
                              std::string_view label = "main", bool local = true) {
        return router.route(name, args, CallSite{label, local, control, window});
    }
};

// Program commands skip the grant check, so a window label and origin the grant does not name
// still reach the handler.
TEST(CommandRouter, ProgramCommandsReachTheHandlerWithoutAnyGrant) {
    Bridge bridge;
    const auto answer = bridge.call("get_supabase_config");
    ASSERT_TRUE(answer.ok());
    EXPECT_EQ(answer->dump(), R"({"url":"https://backend.example","key":"public-key"})");
    // Also from a window or origin that the grant does not name.
    EXPECT_TRUE(bridge.call("get_supabase_config", json::object(), "other", false).ok());
    EXPECT_EQ(bridge.handler.calls.size(), 2u);
}

TEST(CommandRouter, UnknownNamesAnswerNotFoundWithTheNameAsCalled) {
    Bridge bridge;
    // There is no case folding or trimming: a different case, a trailing space, an empty name or a
    // bare prefix is each not found.
    for (const char* name : {"Exit_App", "exit", "exit_app ", "", "plugin"}) {
        const auto answer = bridge.call(name);
        ASSERT_FALSE(answer.ok());
        EXPECT_EQ(answer.error(), std::string("Command ") + name + " not found");
    }
}

TEST(CommandRouter, ShellCommandsOutsideTheGrantAreRefusedAndRunNothing) {
    Bridge bridge;
    for (const char* name : {"plugin:window|set_title", "plugin:window|hide", "plugin:app|exit",
                             "plugin:notification|notify", "plugin:opener|open_path"}) {
        // The arguments look valid, so the refusal comes from the grant alone.
        const auto answer = bridge.call(name, {{"value", "x"}, {"path", "/bin/sh"}});
        ASSERT_FALSE(answer.ok()) << name;
        EXPECT_EQ(answer.error(), std::string("Command ") + name + " not allowed by ACL");
    }
    EXPECT_TRUE(bridge.handler.calls.empty());
    EXPECT_FALSE(bridge.window.touched || bridge.control.touched);
    EXPECT_TRUE(bridge.opener.opened.empty());
}

TEST(CommandRouter, GrantedShellCommandsAnswerFromTheShell) {
    Bridge bridge;
    EXPECT_EQ(bridge.call("plugin:window|title")->dump(), R"("Tavrin Agent")");
    EXPECT_EQ(bridge.call("plugin:window|is_resizable")->dump(), "false");
    EXPECT_EQ(bridge.call("plugin:window|inner_size")->dump(), R"({"width":660,"height":560})");
    EXPECT_EQ(bridge.call("plugin:app|name")->dump(), R"("Tavrin Agent")");
    EXPECT_EQ(bridge.call("plugin:app|version")->dump(), R"("1.0.2")");
    EXPECT_EQ(bridge.call("plugin:app|identifier")->dump(), R"("com.moxel.tavrinagent")");
    // Granted, but not a command this shell has.
    const auto missing = bridge.call("plugin:webview|get_all_webviews");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "Command plugin:webview|get_all_webviews not found");
    EXPECT_TRUE(bridge.handler.calls.empty());
}

TEST(CommandRouter, ShellCommandsNeedTheMainWindowOnTheLocalOrigin) {
    Bridge bridge;
    // Both the main window label and the local origin are required; either alone is refused.
    EXPECT_EQ(bridge.call("plugin:window|title", json::object(), "other", true).error(),
              "Command plugin:window|title not allowed by ACL");
    EXPECT_EQ(bridge.call("plugin:window|title", json::object(), "main", false).error(),
              "Command plugin:window|title not allowed by ACL");
}

TEST(CommandRouter, OpenerOpensOnlyAddressesInItsScopeWithTheDefaultHandler) {
    Bridge bridge;
    // mailto and https addresses open, and a null with counts as absent. A file address is refused
    // for its scheme, and naming a program in with is refused, so the opened list holds only the
    // three accepted addresses in call order.
    EXPECT_TRUE(bridge.call("plugin:opener|open_url", {{"url", "mailto:hr@example.com"}}).ok());
    EXPECT_TRUE(bridge.call("plugin:opener|open_url", {{"url", "https://example.com"}}).ok());
    EXPECT_TRUE(
        bridge.call("plugin:opener|open_url", {{"url", "https://a.example"}, {"with", nullptr}})
            .ok());
    const auto file = bridge.call("plugin:opener|open_url", {{"url", "file:///etc/passwd"}});
    ASSERT_FALSE(file.ok());
    EXPECT_EQ(file.error(), "Not allowed to open url file:///etc/passwd");
    const auto named = bridge.call("plugin:opener|open_url",
                                   {{"url", "https://example.com"}, {"with", "/bin/sh"}});
    EXPECT_FALSE(named.ok());
    EXPECT_FALSE(bridge.call("plugin:opener|open_url", {{"url", 5}}).ok());
    const std::vector<std::string> opened{"mailto:hr@example.com", "https://example.com",
                                          "https://a.example"};
    EXPECT_EQ(bridge.opener.opened, opened);

    EXPECT_TRUE(bridge.call("plugin:opener|reveal_item_in_dir", {{"path", "/tmp/a.pdf"}}).ok());
    EXPECT_EQ(bridge.opener.revealed, std::vector<std::string>{"/tmp/a.pdf"});
}

TEST(CommandRouter, OpenerRefusesAMissingOrMistypedArgumentWithTheCommandsRefusalText) {
    struct Case {
        std::string command;
        json args;
        std::string error;
    };
    const Case cases[] = {
        {"open_url", json::object(),
         "invalid args `url` for command `open_url`: command open_url missing required key url"},
        {"open_url",
         {{"url", 5}},
         "invalid args `url` for command `open_url`: invalid type: integer `5`, expected a string"},
        {"reveal_item_in_dir", json::array(),
         "invalid args `path` for command `reveal_item_in_dir`: command reveal_item_in_dir "
         "missing required key path"},
        {"reveal_item_in_dir",
         {{"path", nullptr}},
         "invalid args `path` for command `reveal_item_in_dir`: invalid type: null, expected a "
         "string"},
    };
    for (const auto& c : cases) {
        // A fresh Bridge for each case keeps the opener's lists specific to that case.
        Bridge bridge;
        const auto answer = bridge.call("plugin:opener|" + c.command, c.args);
        ASSERT_FALSE(answer.ok()) << c.command;
        EXPECT_EQ(answer.error(), c.error);
        EXPECT_TRUE(bridge.opener.opened.empty());
        EXPECT_TRUE(bridge.opener.revealed.empty());
    }
}

TEST(CommandRouter, MessagesGetAnEnvelopeWithTheValueOrTheErrorText) {
    Bridge bridge;
    const CallSite site{"main", true, bridge.control, bridge.window};
    struct Case {
        std::string message;
        const char* reply;
    };
    // A missing args member is treated as an empty object. A handler failure and an ACL refusal
    // both carry their text in error. Anything that is not an object with a string cmd, including
    // text with trailing bytes after a null, gets the generic invalid message.
    const Case cases[] = {
        {R"({"cmd":"get_supabase_config","args":{}})",
         R"({"ok":true,"value":{"url":"https://backend.example","key":"public-key"}})"},
        {R"({"cmd":"get_supabase_config"})",
         R"({"ok":true,"value":{"url":"https://backend.example","key":"public-key"}})"},
        {R"({"cmd":"nope","args":{}})", R"({"ok":false,"error":"Command nope not found"})"},
        {R"({"cmd":"save_and_open_document","args":{"filename":"a"}})",
         R"({"ok":false,"error":"Failed to create file: denied"})"},
        {R"({"cmd":"plugin:window|set_title","args":{"value":"x"}})",
         R"({"ok":false,"error":"Command plugin:window|set_title not allowed by ACL"})"},
        {"not json", R"({"ok":false,"error":"invalid bridge message"})"},
        {R"({"cmd":5})", R"({"ok":false,"error":"invalid bridge message"})"},
        {R"(["get_supabase_config"])", R"({"ok":false,"error":"invalid bridge message"})"},
        {"", R"({"ok":false,"error":"invalid bridge message"})"},
        {std::string(R"({"cmd":"get_supabase_config"})") + '\0' + "garbage",
         R"({"ok":false,"error":"invalid bridge message"})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bridge.router.handle_message(c.message, site), c.reply) << c.message;
    }
}

TEST(CommandRouter, ArgumentsReachTheHandlerAsSent) {
    Bridge bridge;
    const CallSite site{"main", true, bridge.control, bridge.window};
    (void)bridge.router.handle_message(
        R"({"cmd":"start_monitoring_with_credentials","args":{"employeeId":7,"extra":[1]}})", site);
    // The handler gets the args member unchanged, including keys it does not use; with no args it
    // gets an empty object.
    EXPECT_EQ(bridge.handler.last_args, json::parse(R"({"employeeId":7,"extra":[1]})"));
    (void)bridge.router.handle_message(R"({"cmd":"pause_monitoring"})", site);
    EXPECT_EQ(bridge.handler.last_args, json::object());
}

// {"cmd":"pause_monitoring","args":{"deep":[[...]]}} with `arrays` arrays: 2 + arrays levels.
std::string nested_message(std::size_t arrays, const char* open = "[", const char* close = "]") {
    // For example, nested_message(2) gives {"cmd":"pause_monitoring","args":{"deep":[[1]]}}, which
    // is four levels deep.
    std::string text = R"({"cmd":"pause_monitoring","args":{"deep":)";
    for (std::size_t i = 0; i < arrays; ++i) {
        text += open;
    }
    text += "1";
    for (std::size_t i = 0; i < arrays; ++i) {
        text += close;
    }
    return text + "}}";
}

TEST(CommandRouter, MessagesNestedBeyondTheLimitAreAnsweredWithAnError) {
    Bridge bridge;
    const CallSite site{"main", true, bridge.control, bridge.window};
    const std::string too_deep =
        R"({"ok":false,"error":"invalid bridge message: nested more than 128 levels deep"})";
    struct Case {
        std::string message;
        bool reaches_handler;
    };
    // 126 arrays plus the outer object and args make 128 levels, which is allowed; 127 makes 129,
    // which is refused. Depth is checked before the message shape, so a bare array without cmd and
    // a truncated document both get the depth error.
    const Case cases[] = {
        {nested_message(126), true},  // 128 levels: the limit itself
        {nested_message(127), false},
        {nested_message(100000), false},
        {nested_message(100000, R"({"a":)", "}"), false},
        {std::string(100000, '[') + std::string(100000, ']'), false},
        // Deep but cut short: still refused for its depth, not read any further.
        {std::string(100000, '[') + "\"a", false},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so a refused message is shown to have called nothing.
        bridge.handler.calls.clear();
        const auto reply = bridge.router.handle_message(c.message, site);
        if (c.reaches_handler) {
            EXPECT_EQ(bridge.handler.calls, std::vector<std::string>{"pause_monitoring"});
        } else {
            EXPECT_EQ(reply, too_deep) << c.message.substr(0, 60);
            EXPECT_TRUE(bridge.handler.calls.empty());
        }
    }
}

TEST(CommandRouter, DocumentBytesReachTheHandlerAsOneBinaryValue) {
    Bridge bridge;
    const CallSite site{"main", true, bridge.control, bridge.window};
    (void)bridge.router.handle_message(
        R"({"cmd":"save_and_open_document","args":{"filename":"a.pdf","bytes":[0,1,254,255]}})",
        site);
    // An args member named bytes holding an array of integers 0 to 255 becomes one JSON binary
    // value, whatever the member order in the message; an empty array becomes empty binary.
    const auto& bytes = bridge.handler.last_args["bytes"];
    ASSERT_TRUE(bytes.is_binary());
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.get_binary()),
              (std::vector<std::uint8_t>{0, 1, 254, 255}));
    EXPECT_EQ(bridge.handler.last_args["filename"], "a.pdf");

    (void)bridge.router.handle_message(R"({"args":{"bytes":[]},"cmd":"x"})", site);
    ASSERT_TRUE(bridge.handler.last_args["bytes"].is_binary());
    EXPECT_TRUE(bridge.handler.last_args["bytes"].get_binary().empty());
}

TEST(CommandRouter, ArgumentsThatAreNotPlainBytesReachTheHandlerAsWritten) {
    Bridge bridge;
    const CallSite site{"main", true, bridge.control, bridge.window};
    // None of these becomes binary: an element outside 0 to 255, a non-integer or a nested value,
    // bytes that is not an array, or bytes below the top of args. A duplicate key keeps its later
    // value, here the string.
    for (const char* args : {
             R"({"bytes":[1,256]})",
             R"({"bytes":[1,2,-1]})",
             R"({"bytes":[1,1.5]})",
             R"({"bytes":[1,"2",3]})",
             R"({"bytes":[1,[2,[3]],4]})",
             R"({"bytes":[{"a":[5]},6]})",
             R"({"bytes":[1,null,true]})",
             R"({"bytes":"AAEC"})",
             R"({"bytes":[1],"bytes":"later wins"})",
             R"({"other":{"bytes":[1,2]},"list":[{"bytes":[3]}]})",
         }) {
        // The top-level bytes member outside args is never passed to the handler.
        const std::string message = std::string(R"({"cmd":"x","bytes":[9],"args":)") + args + "}";
        (void)bridge.router.handle_message(message, site);
        EXPECT_EQ(bridge.handler.last_args, json::parse(args)) << args;
    }
    // A later member named bytes replaces an earlier one, as every other member does.
    (void)bridge.router.handle_message(R"({"cmd":"x","args":{"bytes":"first","bytes":[7]}})", site);
    // The later array replaces the earlier string and is converted, so the duplicate rule applies
    // before the conversion.
    ASSERT_TRUE(bridge.handler.last_args["bytes"].is_binary());
    EXPECT_EQ(bridge.handler.last_args["bytes"].get_binary().size(), 1u);
}

}  // namespace
}  // namespace tavrin::shell
