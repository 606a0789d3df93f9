#include <unistd.h>

#include <gtest/gtest.h>

#include "command_fakes.hpp"
#include "commands/config_file.hpp"

namespace tavrin::commands {
namespace {

using testing::CommandFixture;

TEST(ConfigFile, IsWrittenAsOneCompactObjectWithEscapesOfTheJsonWriter) {
    struct Case {
        std::string id;
        std::string content;
    };
    const std::vector<Case> cases = {
        {"e-1", R"({"employee_id":"e-1"})"},
        {"", R"({"employee_id":""})"},
        {"a\"b\\c", R"({"employee_id":"a\"b\\c"})"},
        {"\b\t\n\f\r", R"({"employee_id":"\b\t\n\f\r"})"},
        {std::string("\x01\x1f\x7f", 3), "{\"employee_id\":\"\\u0001\\u001f\x7f\"}"},
        {std::string("nul\0x", 5), R"({"employee_id":"nul\u0000x"})"},
        {"día/ü €", "{\"employee_id\":\"día/ü €\"}"},
    };
    for (const auto& [id, content] : cases) {
        EXPECT_EQ(encode_app_config(id), content);
        EXPECT_EQ(parse_app_config(content), id) << content;
    }
    EXPECT_EQ(encode_app_config("e-1").size(), 21U);
}

TEST(ConfigFile, ReaderAcceptsOnlyTheRecordForms) {
    struct Case {
        std::string content;
        std::optional<std::string> id;
    };
    const std::vector<Case> cases = {
        {R"({"employee_id":"e-1"})", "e-1"},
        {R"({"employee_id":"e-1","department":{"id":[1,null]}})", "e-1"},
        {R"({"x":true,"employee_id":"e-1"})", "e-1"},
        {R"({"employee_id":"e-1","employee_id":"e-2"})", std::nullopt},
        {R"({})", std::nullopt},
        {R"({"Employee_Id":"e-1"})", std::nullopt},
        {R"({"employee_id":5})", std::nullopt},
        {R"({"employee_id":null})", std::nullopt},
        {R"(["e-1"])", "e-1"},
        {R"([])", std::nullopt},
        {R"(["e-1","e-2"])", std::nullopt},
        {R"([5])", std::nullopt},
        {" \t\r\n{\"employee_id\":\"e-1\"} \t\r\n", "e-1"},
        {"{\"employee_id\":\"e-1\"}\n", "e-1"},
        {"{\"employee_id\":\"e-1\"}x", std::nullopt},
        {"{\"employee_id\":\"e-1\"}\f", std::nullopt},
        {"{\"employee_id\":\"e-1\"}{}", std::nullopt},
        {"\xEF\xBB\xBF{\"employee_id\":\"e-1\"}", std::nullopt},
        {"{\"employee_id\":\"e-\xFF\"}", std::nullopt},
        {"{\"employee_id\":\"e-1\"}\xC3", std::nullopt},
        {R"({"employee_id":"caf\u00e9"})", "café"},
        {R"("e-1")", std::nullopt},
        {"null", std::nullopt},
        {"", std::nullopt},
        {R"({"employee_id":"e-1")", std::nullopt},
    };
    for (const auto& [content, id] : cases) {
        EXPECT_EQ(parse_app_config(content), id) << content;
    }
}

TEST(ConfigFile, GetSavedEmployeeIdAnswersTheFilesIdOrEmptyText) {
    CommandFixture fixture;
    auto saved = [&] {
        auto answer = fixture.invoke("get_saved_employee_id");
        EXPECT_TRUE(answer && answer->ok());
        return answer->value().get<std::string>();
    };
    EXPECT_EQ(saved(), "");  // no file
    std::ofstream(fixture.config_path, std::ios::binary) << R"(["e-7"])";
    EXPECT_EQ(saved(), "e-7");
    std::ofstream(fixture.config_path, std::ios::binary) << R"({"employee_id":"e-1"}x)";
    EXPECT_EQ(saved(), "");
    std::filesystem::remove(fixture.config_path);
    std::filesystem::create_directory(fixture.config_path);
    EXPECT_EQ(saved(), "");
}

TEST(ConfigFile, LiesInTheWorkingDirectoryAtTheMomentOfEachAccess) {
    const auto original = std::filesystem::current_path();
    const auto base = std::filesystem::temp_directory_path() /
                      ("tavrin-config-cwd-" + std::to_string(::getpid()));
    std::filesystem::create_directories(base / "one");
    std::filesystem::create_directories(base / "two");
    const ConfigFile config;

    std::filesystem::current_path(base / "one");
    config.save("e-1");
    EXPECT_EQ(config.saved_employee_id(), "e-1");
    std::filesystem::current_path(base / "two");
    EXPECT_EQ(config.saved_employee_id(), "");
    config.remove();
    EXPECT_TRUE(std::filesystem::exists(base / "one" / "config.json"));
    std::filesystem::current_path(base / "one");
    config.remove();
    EXPECT_FALSE(std::filesystem::exists(base / "one" / "config.json"));

    std::filesystem::current_path(original);
    std::filesystem::remove_all(base);
}

TEST(ConfigFile, SavingReplacesLongerContent) {
    CommandFixture fixture;
    std::ofstream(fixture.config_path, std::ios::binary)
        << R"({"employee_id":"a-much-longer-employee-id-than-the-next"})";
    fixture.invoke("start_monitoring_with_credentials", {{"employeeId", "e-1"}});
    EXPECT_EQ(fixture.config_content(), R"({"employee_id":"e-1"})");
}

}  // namespace
}  // namespace tavrin::commands
