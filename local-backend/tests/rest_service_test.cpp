/*
 * Drives RestService end to end against an in-memory Store and a frozen ServerClock, sending
 * requests through send and reading JSON answers back with read. SetUp opens a new empty database
 * for each test.
 */
#include "rest_service.hpp"
#include "seed_loader.hpp"

#include <gtest/gtest.h>

namespace tavrin::backend {
namespace {

class RestServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto opened = Store::open(":memory:");
        ASSERT_TRUE(opened.ok()) << opened.error();
        store_ = std::move(*opened);
        // Frozen, so every timestamp the server writes during a test equals this instant.
        clock_.set(1797476645000000, true);  // 2026-12-17T03:04:05Z
        rest_ = std::make_unique<RestService>(*store_, clock_);
    }

    HttpReply send(std::string method, std::string table, std::string query, std::string body = {},
                   std::string prefer = {}, std::string accept = {}) {
        // The request fields go in as method, table, query, accept, prefer and body, an order
        // different from the helper's own parameters.
        return rest_->handle({std::move(method), std::move(table), parse_query_string(query),
                              std::move(accept), std::move(prefer), std::move(body)});
    }
    Json read(std::string table, std::string query) {
        const HttpReply reply = send("GET", std::move(table), std::move(query));
        EXPECT_EQ(reply.status, 200) << reply.body;
        return Json::parse(reply.body);
    }

    std::unique_ptr<Store> store_;
    ServerClock clock_;
    std::unique_ptr<RestService> rest_;
};

TEST_F(RestServiceTest, HostileValuesAreStoredAndMatchedVerbatim) {
    // Quotes, a semicolon, a comment marker, a backslash and LIKE wildcards must be stored
    // unchanged and matched by eq. with the same text URL-encoded; a single row afterwards shows
    // no statement ran from it.
    const std::string nasty = "x'); DROP TABLE notifications; -- \" \\ % _ * \xE2\x82\xAC";
    const HttpReply inserted =
        send("POST", "notifications", "", Json{{"title", nasty}, {"message", "m"}}.dump());
    ASSERT_EQ(inserted.status, 201) << inserted.body;
    const Json rows =
        read("notifications",
             "select=title&title=eq." + std::string("x%27%29%3B%20DROP%20TABLE%20notifications%3B%"
                                                    "20--%20%22%20%5C%20%25%20_%20*%20%E2%82%AC"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["title"], nasty);
    EXPECT_EQ(read("notifications", "select=id").size(), 1u);
}

TEST_F(RestServiceTest, ServerFillsKeyCreatedAtAndTimestamp) {
    ASSERT_EQ(
        send(
            "POST", "screentime_raw_logs", "",
            R"([{"employee_id":"E","process_name":"Idle","window_title":"Away from keyboard","duration_seconds":10}])",
            "return=minimal")
            .status,
        201);
    ASSERT_EQ(send("POST", "employees", "", R"({"name":"No Id"})").status, 201);
    // id and timestamp come from the server: id is 1 for the first row and timestamp is the frozen
    // clock instant, even with return=minimal.
    const Json log = read("screentime_raw_logs", "select=id,timestamp");
    EXPECT_EQ(log, Json::parse(R"([{"id":1,"timestamp":"2026-12-17T03:04:05+00:00"}])"));
    const Json employee = read("employees", "select=id");
    // The employees key is generated as 36-character text.
    EXPECT_EQ(employee[0]["id"].get<std::string>().size(), 36u);
}

TEST_F(RestServiceTest, AFailedRowUndoesTheWholeRequest) {
    const HttpReply reply =
        send("POST", "screentime_daily_summary", "",
             R"([{"app_name":"a","total_minutes":1},{"app_name":"b","total_minutes":"x"}])");
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(Json::parse(reply.body)["code"], "22P02");
    // The second row's text in an integer column fails with 22P02, and the first row is not kept
    // either.
    EXPECT_TRUE(read("screentime_daily_summary", "").empty());
}

TEST_F(RestServiceTest, KeysContinueAfterTheHighestStoredKey) {
    ASSERT_EQ(send("POST", "projects", "", R"({"id":41,"name":"seeded"})").status, 201);
    ASSERT_EQ(send("POST", "projects", "", R"({"name":"next"})").status, 201);
    // An explicit id of 41 makes the next generated id 42, and inserting 42 again conflicts with
    // 409.
    EXPECT_EQ(read("projects", "select=id,name"),
              Json::parse(R"([{"id":41,"name":"seeded"},{"id":42,"name":"next"}])"));
    EXPECT_EQ(send("POST", "projects", "", R"({"id":42})").status, 409);
}

TEST_F(RestServiceTest, SingleObjectAnswers) {
    ASSERT_EQ(
        send("POST", "employees", "", R"([{"id":"A","name":"x"},{"id":"B","name":"x"}])").status,
        201);
    const std::string object = "application/vnd.pgrst.object+json";
    // With the single-object Accept type one row is answered as a bare object, while two rows give
    // 406 with the PGRST116 body shown.
    const HttpReply one = send("GET", "employees", "id=eq.A&select=id", {}, {}, object);
    EXPECT_EQ(one.status, 200);
    EXPECT_EQ(one.body, R"({"id":"A"})");
    const HttpReply two = send("GET", "employees", "name=eq.x", {}, {}, object);
    EXPECT_EQ(two.status, 406);
    EXPECT_EQ(
        two.body,
        R"({"code":"PGRST116","details":"The result contains 2 rows","hint":null,"message":"JSON object requested, multiple (or no) rows returned"})");
}

TEST_F(RestServiceTest, UpdatesNeedAFilterAndMayMatchNothing) {
    // PATCH without a filter is refused, one matching no row succeeds with 204, and setting the
    // key to null is refused.
    EXPECT_EQ(send("PATCH", "projects", "", R"({"status":"x"})").status, 400);
    EXPECT_EQ(send("PATCH", "projects", "id=eq.5", R"({"status":"x"})").status, 204);
    EXPECT_EQ(send("PATCH", "projects", "id=eq.5", R"({"id":null})").status, 400);
}

TEST_F(RestServiceTest, SeedsAreAllOrNothing) {
    const Json bad = Json::parse(
        R"({"tables":{"employees":[{"id":"A"}],"projects":[{"name":"p","deadline":"never"}]}})");
    // The bad deadline fails the whole seed, so the valid employees row is not kept either.
    EXPECT_FALSE(load_seed(*store_, bad, 0).ok());
    EXPECT_TRUE(read("employees", "").empty());
    const Json good = Json::parse(R"({"users":[{"email":"A@B.example","password":"pw"}],
        "tables":{"employees":[{"id":"A"}]}})");
    auto loaded = load_seed(*store_, good, 0);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    EXPECT_EQ(loaded->users, 1);
    EXPECT_EQ(loaded->rows, 1);
    EXPECT_FALSE(load_seed(*store_, good, 0).ok());  // the same e-mail twice
}

TEST_F(RestServiceTest, UnknownTableAndMethod) {
    const HttpReply missing = send("GET", "users", "");
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(Json::parse(missing.body)["code"], "PGRST205");
    // An unknown table gives 404 with PGRST205, and DELETE is not served, giving 405.
    EXPECT_EQ(send("DELETE", "projects", "id=eq.1").status, 405);
}

}  // namespace
}  // namespace tavrin::backend
