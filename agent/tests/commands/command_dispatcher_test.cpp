/*
 * Tests the command handler from make_command_handler through CommandFixture. It covers exact name
 * matching, the answer of each command, and the exact wording of every argument error. Every
 * refused call must leave the state, the config file, the notifier, the documents and the task
 * starter untouched.
 */
#include <gtest/gtest.h>

#include "command_fakes.hpp"

namespace tavrin::commands {
namespace {

using nlohmann::json;
using testing::CommandFixture;

// Turns an answer into one comparable string: a marker when it is unhandled, the dumped value
// wrapped in "<ok: ...>" on success, otherwise the error text itself. A success where an error was
// expected therefore fails with a readable value.
std::string error_of(const std::optional<Result<nlohmann::ordered_json>>& answer) {
    if (!answer) {
        return "<not handled>";
    }
    return answer->ok() ? "<ok: " + answer->value().dump() + ">" : answer->error();
}

TEST(CommandDispatcher, NamesThatAreNotExactlyACommandAreNotHandledAndDoNothing) {
    // Case changes, extra whitespace, truncation, extra letters and an embedded NUL (the 9-byte
    // view "exit_app\0") must all go unhandled and cause no exit and no hide.
    for (std::string_view name : std::initializer_list<std::string_view>{
             "Exit_App", "exit", "exit_app ", " exit_app", "EXIT_APP", "", "hide_window\n",
             "get_supabase_configs", "resume_monitorinG", "show_notificatio",
             std::string_view("exit_app\0", 9)}) {
        // A fresh fixture per name keeps the exit and hide counts at zero between cases.
        CommandFixture fixture;
        EXPECT_FALSE(fixture.invoke(name, json::object()).has_value()) << name;
        EXPECT_TRUE(fixture.app.exit_requests.empty()) << name;
        EXPECT_EQ(fixture.window.hides, 0) << name;
    }
}

TEST(CommandDispatcher, GetSupabaseConfigAnswersUrlThenKey) {
    CommandFixture fixture;
    auto answer = fixture.invoke("get_supabase_config");
    ASSERT_TRUE(answer && answer->ok());
    // The dump keeps url before key, the order the answer builds them in, with the fixture's
    // backend values.
    EXPECT_EQ(answer->value().dump(), R"({"url":"https://backend.example","key":"public-key"})");
}

TEST(CommandDispatcher, ProgramConfigHandsThePageTheBuiltInBackendSettings) {
    AppState state;
    testing::FakeApp app;
    testing::FakeWindow window;
    // Built without CommandServices, the handler answers with backend_settings(), which the test
    // compares through an ordered_json in the same key order.
    auto handler = make_command_handler(state, app);
    auto answer = handler->invoke("get_supabase_config", json::object(), window);
    ASSERT_TRUE(answer && answer->ok());
    const auto& settings = backend_settings();
    EXPECT_EQ(answer->value().dump(),
              nlohmann::ordered_json({{"url", settings.url}, {"key", settings.key}}).dump());
}

// FakeWindow::hide returns false, yet the answer must still be a successful null.
TEST(CommandDispatcher, HideWindowHidesTheCallingWindowAndAnswersNullEvenWhenHidingFails) {
    CommandFixture fixture;
    auto answer = fixture.invoke("hide_window");
    ASSERT_TRUE(answer && answer->ok());
    EXPECT_TRUE(answer->value().is_null());
    EXPECT_EQ(fixture.window.hides, 1);
    EXPECT_EQ(fixture.app.window.hides, 0);  // the calling window, not the main one
}

TEST(CommandDispatcher, ExitAppRequestsExitCodeZeroAndAnswersNull) {
    CommandFixture fixture;
    auto answer = fixture.invoke("exit_app");
    ASSERT_TRUE(answer && answer->ok());
    EXPECT_TRUE(answer->value().is_null());
    EXPECT_EQ(fixture.app.exit_requests, std::vector<int>{0});
}

TEST(CommandDispatcher, ShowNotificationPassesTitleAndBodyAndAnswersNull) {
    CommandFixture fixture;
    auto answer = fixture.invoke(
        "show_notification", {{"title", "New task"}, {"body", "Fix <b> & \"x\""}, {"extra", 1}});
    ASSERT_TRUE(answer && answer->ok());
    EXPECT_TRUE(answer->value().is_null());
    const auto& shown = *fixture.notifier->shown;
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(shown[0], (testing::Shown{"New task", "Fix <b> & \"x\""}));
}

TEST(CommandDispatcher, ArgumentsAreNotLimitedToTheirKeys) {
    CommandFixture fixture;
    // Only the exact key employeeId is read. A wrongly typed employee_id and a null extra key
    // cause no refusal.
    auto answer = fixture.invoke("start_monitoring_with_credentials",
                                 {{"employeeId", "e-1"}, {"employee_id", 5}, {"other", nullptr}});
    ASSERT_TRUE(answer && answer->ok());
    ASSERT_EQ(fixture.started->size(), 1U);
    EXPECT_EQ(fixture.started->at(0).employee_id, "e-1");
}

struct RefusedCall {
    std::string command;
    json args;
    std::string error;
};

// Builds the exact missing-key text. For example, missing("body", "show_notification") gives
// "invalid args `body` for command `show_notification`: command show_notification missing required
// key body".
std::string missing(std::string_view key, std::string_view command) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
           "`: command " + std::string(command) + " missing required key " + std::string(key);
}

// The same prefix, followed directly by the type or value reason.
std::string mismatch(std::string_view key, std::string_view command, std::string_view reason) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
           "`: " + std::string(reason);
}

std::vector<RefusedCall> refused_calls() {
    std::vector<RefusedCall> calls;
    // The string arguments, each with every kind of wrong value.
    const std::vector<std::pair<json, std::string>> not_strings = {
        {5, "invalid type: integer `5`, expected a string"},
        {-7, "invalid type: integer `-7`, expected a string"},
        {1.5, "invalid type: floating point `1.5`, expected a string"},
        {2.0, "invalid type: floating point `2.0`, expected a string"},
        {nullptr, "invalid type: null, expected a string"},
        {true, "invalid type: boolean `true`, expected a string"},
        {false, "invalid type: boolean `false`, expected a string"},
        {json::object(), "invalid type: map, expected a string"},
        {json::array({"e-1"}), "invalid type: sequence, expected a string"},
    };
    for (const std::string command : {"start_monitoring_with_credentials", "resume_monitoring"}) {
        // An empty object, the keys employeeid and employee_id, a null argument and an array
        // argument all count as a missing employeeId.
        calls.push_back({command, json::object(), missing("employeeId", command)});
        calls.push_back({command, {{"employeeid", "e-1"}}, missing("employeeId", command)});
        calls.push_back({command, {{"employee_id", "e-1"}}, missing("employeeId", command)});
        calls.push_back({command, nullptr, missing("employeeId", command)});
        calls.push_back({command, json::array({"e-1"}), missing("employeeId", command)});
        for (const auto& [value, reason] : not_strings) {
            calls.push_back(
                {command, {{"employeeId", value}}, mismatch("employeeId", command, reason)});
        }
    }
    const std::string notify = "show_notification";
    calls.push_back({notify, json::object(), missing("title", notify)});
    calls.push_back({notify, {{"body", "b"}}, missing("title", notify)});
    calls.push_back({notify, {{"title", "t"}}, missing("body", notify)});
    // With a wrongly typed title and no body, the title's type error is reported, not the missing
    // body.
    calls.push_back({notify, {{"title", 5}}, mismatch("title", notify, not_strings[0].second)});
    for (const auto& [value, reason] : not_strings) {
        calls.push_back(
            {notify, {{"title", "t"}, {"body", value}}, mismatch("body", notify, reason)});
    }

    const std::string save = "save_and_open_document";
    calls.push_back({save, json::object(), missing("filename", save)});
    calls.push_back({save, {{"bytes", json::array()}}, missing("filename", save)});
    calls.push_back({save, {{"filename", "a.pdf"}}, missing("bytes", save)});
    // With both filename and bytes wrong, the filename's error is the one reported.
    calls.push_back({save,
                     {{"filename", 5}, {"bytes", "x"}},
                     mismatch("filename", save, not_strings[0].second)});
    // A value that is not an array gets "expected a sequence". An element that is out of 0..255,
    // or not an integer, gets "expected u8". String values are quoted with their quotes,
    // backslashes and newlines escaped.
    const std::vector<std::pair<json, std::string>> not_byte_arrays = {
        {"x", "invalid type: string \"x\", expected a sequence"},
        {"a\"b\\c\n", "invalid type: string \"a\\\"b\\\\c\\n\", expected a sequence"},
        {5, "invalid type: integer `5`, expected a sequence"},
        {nullptr, "invalid type: null, expected a sequence"},
        {true, "invalid type: boolean `true`, expected a sequence"},
        {json::object(), "invalid type: map, expected a sequence"},
        {json::array({1, 256}), "invalid value: integer `256`, expected u8"},
        {json::array({-1}), "invalid value: integer `-1`, expected u8"},
        {json::array({0, 1.5}), "invalid type: floating point `1.5`, expected u8"},
        {json::array({"7"}), "invalid type: string \"7\", expected u8"},
        {json::array({nullptr}), "invalid type: null, expected u8"},
        {json::array({true}), "invalid type: boolean `true`, expected u8"},
        {json::array({json::array()}), "invalid type: sequence, expected u8"},
        {json::array({json::object()}), "invalid type: map, expected u8"},
        // The first element refused decides the text.
        {json::array({255, 300, -1}), "invalid value: integer `300`, expected u8"},
    };
    for (const auto& [value, reason] : not_byte_arrays) {
        calls.push_back(
            {save, {{"filename", "a.pdf"}, {"bytes", value}}, mismatch("bytes", save, reason)});
    }
    return calls;
}

// Each refused call runs on a fresh fixture and must return exactly its listed error.
TEST(CommandDispatcher, RefusedArgumentsAnswerTheArgumentErrorAndChangeNothing) {
    for (const auto& call : refused_calls()) {
        CommandFixture fixture;
        const auto answer = fixture.invoke(call.command, call.args);
        EXPECT_EQ(error_of(answer), call.error) << call.command << " " << call.args.dump();
        EXPECT_FALSE(fixture.running());
        EXPECT_FALSE(fixture.monitoring());
        EXPECT_TRUE(fixture.started->empty());
        EXPECT_FALSE(fixture.config_content().has_value());
        EXPECT_TRUE(fixture.notifier->shown->empty());
        EXPECT_TRUE(fixture.documents->written.empty());
        EXPECT_TRUE(fixture.documents->opened.empty());
    }
}

// Commands that take no arguments accept null, an array or an unrelated object. All six run one
// after another on one fixture per shape.
TEST(CommandDispatcher, CommandsWithoutArgumentsIgnoreWhateverIsPassed) {
    for (const json& args : {json(nullptr), json::array({1}), json({{"employeeId", 5}})}) {
        CommandFixture fixture;
        for (std::string_view name :
             {"pause_monitoring", "stop_monitoring_and_logout", "get_saved_employee_id",
              "hide_window", "exit_app", "get_supabase_config"}) {
            auto answer = fixture.invoke(name, args);
            EXPECT_TRUE(answer && answer->ok()) << name << " " << args.dump();
        }
    }
}

}  // namespace
}  // namespace tavrin::commands
