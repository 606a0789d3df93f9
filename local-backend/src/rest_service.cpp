/*
 * Serves table requests: RestService::handle finds the table, parses the query, chooses
 * single-object or array output from the Accept header, and then runs a read, an insert or an
 * update inside one transaction on the store's database. Each operation returns a reply or an
 * ApiError, and an error returns before the commit. The Prefer header decides whether inserts and
 * updates send back the rows they wrote. Reads and updates turn database rows into JSON here with
 * value_to_json; inserts build and convert their rows through the row_writer helpers.
 */
#include "rest_service.hpp"

#include "column_values.hpp"
#include "rest_query.hpp"
#include "row_writer.hpp"
#include "sql_builder.hpp"

#include <string_view>

namespace tavrin::backend {

namespace {

// Matched as a substring of the Accept header to ask for one object, and sent back as the content
// type of that object.
constexpr std::string_view kObjectMediaType = "application/vnd.pgrst.object+json";

struct Preferences {
    bool representation = false;
    bool missing_default = false;
};

// Items are split on commas and trimmed of spaces, and they match exactly. A later return= item
// overrides an earlier one, so "return=representation, return=minimal" ends with representation
// false. Unknown items are ignored.
Preferences parse_prefer(std::string_view prefer) {
    Preferences p;
    while (!prefer.empty()) {
        const std::size_t comma = prefer.find(',');
        std::string_view item = prefer.substr(0, comma);
        prefer = comma == std::string_view::npos ? std::string_view{} : prefer.substr(comma + 1);
        while (!item.empty() && item.front() == ' ') {
            item.remove_prefix(1);
        }
        while (!item.empty() && item.back() == ' ') {
            item.remove_suffix(1);
        }
        if (item == "return=representation") {
            p.representation = true;
        } else if (item == "return=minimal" || item == "return=headers-only") {
            p.representation = false;
        } else if (item == "missing=default") {
            p.missing_default = true;
        }
    }
    return p;
}

// The answer for a set of rows: an array, or the single object that the client asked for.
Result<HttpReply, ApiError> rows_reply(int status, Json rows, bool single) {
    // A single-object answer needs exactly one row; 0 or 2 rows give a 406 PGRST116 error whose
    // details state the count, e.g. "The result contains 0 rows".
    if (single) {
        if (rows.size() != 1) {
            return Failure{
                ApiError{406, "PGRST116", "JSON object requested, multiple (or no) rows returned",
                         "The result contains " + std::to_string(rows.size()) + " rows", nullptr}};
        }
        HttpReply reply = HttpReply::json(status, rows.front());
        reply.content_type = std::string(kObjectMediaType) + "; charset=utf-8";
        return reply;
    }
    const std::size_t count = rows.size();
    HttpReply reply = HttpReply::json(status, rows);
    reply.headers.emplace_back("Content-Range",
                               count ? "0-" + std::to_string(count - 1) + "/*" : "*/*");
    return reply;
}

Result<Json, ApiError> parse_body(const std::string& body) {
    // Parsing without exceptions marks bad input as discarded; an empty body is invalid JSON too,
    // so it also fails with PGRST102.
    Json value = Json::parse(body, nullptr, false);
    if (value.is_discarded()) {
        return Failure{bad_request("PGRST102", "Empty or invalid json")};
    }
    return value;
}

Result<HttpReply, ApiError> read_rows(Database& db, const Table& table, const RestQuery& query,
                                      bool single) {
    auto plan = build_select(table, query);
    if (!plan) {
        return Failure{plan.error()};
    }
    // Each row's values come in the plan's column order, so row[i] belongs to plan->columns[i].
    // HEAD takes the same path as GET and also builds the rows.
    auto rows = db.query(plan->statement);
    if (!rows) {
        return Failure{database_error(table, rows.error())};
    }
    Json out = Json::array();
    for (const auto& row : *rows) {
        Json object = Json::object();
        for (std::size_t i = 0; i < plan->columns.size(); ++i) {
            object[plan->columns[i]->name] = value_to_json(*plan->columns[i], row[i]);
        }
        out.push_back(std::move(object));
    }
    return rows_reply(200, std::move(out), single);
}

Result<HttpReply, ApiError> insert_rows(Database& db, const Table& table, const RestQuery& query,
                                        const RestRequest& request, bool single, std::int64_t now) {
    auto body = parse_body(request.body);
    if (!body) {
        return Failure{body.error()};
    }
    // A single object becomes a one-element array; an empty array inserts no rows.
    Json objects = body->is_array() ? *body : Json::array({*body});
    // Every element is checked to be an object before any row is written.
    for (const auto& object : objects) {
        if (!object.is_object()) {
            return Failure{bad_request("PGRST102", "All object keys must match")};
        }
    }
    const Preferences prefer = parse_prefer(request.prefer);
    // The "columns" query parameter, when given, fixes the column list; otherwise the first
    // object's keys do.
    auto columns = insert_columns(table, objects, query.columns ? &*query.columns : nullptr);
    if (!columns) {
        return Failure{columns.error()};
    }
    columns->missing_as_default = prefer.missing_default;
    // The select list is resolved before the first insert, so a bad select fails before any row is
    // written.
    auto shown = resolve_select(table, query.select);
    if (!shown) {
        return Failure{shown.error()};
    }
    Json inserted = Json::array();
    // Rows are inserted one at a time; the first failure returns, and handle then skips the
    // commit.
    for (const auto& object : objects) {
        auto row = insert_row(db, table, object, *columns, now);
        if (!row) {
            return Failure{row.error()};
        }
        inserted.push_back(row_to_json(table, *row, *shown));
    }
    // Without representation the answer is an empty 201, except that a single-object request whose
    // body held other than one object goes through rows_reply and gets its 406 error, e.g. an
    // array of two objects with the object Accept type.
    if (!prefer.representation) {
        if (single && inserted.size() != 1) {
            return rows_reply(201, std::move(inserted), true);
        }
        return HttpReply::empty(201);
    }
    return rows_reply(201, std::move(inserted), single);
}

Result<HttpReply, ApiError> update_rows(Database& db, const Table& table, const RestQuery& query,
                                        const RestRequest& request, bool single) {
    auto body = parse_body(request.body);
    if (!body) {
        return Failure{body.error()};
    }
    if (!body->is_object()) {
        return Failure{bad_request("PGRST102", "Expected a JSON object for an update")};
    }
    // An update with no filter is refused instead of touching every row.
    if (query.filters.empty()) {
        return Failure{bad_request("21000", "UPDATE requires a WHERE clause")};
    }
    ColumnValues assignments;
    // Each body key must name a column, its value must convert to the column's type, and the key
    // column may not be set to null.
    for (const auto& [key, value] : body->items()) {
        const Column* column = table.find(key);
        if (!column) {
            return Failure{bad_request("PGRST204", "Could not find the '" + key + "' column of '" +
                                                       table.name + "' in the schema cache")};
        }
        auto converted = value_from_json(*column, value);
        if (!converted) {
            return Failure{converted.error()};
        }
        if (is_null(*converted) && column == table.key()) {
            return Failure{bad_request("23502", "null value in column \"" + column->name +
                                                    "\" of relation \"" + table.name +
                                                    "\" violates not-null constraint")};
        }
        assignments.emplace_back(column, std::move(*converted));
    }
    const Preferences prefer = parse_prefer(request.prefer);
    auto shown = resolve_select(table, query.select);
    if (!shown) {
        return Failure{shown.error()};
    }
    std::vector<std::int64_t> touched;
    // An empty body object runs no UPDATE: a select plan is built only so that bad filters still
    // fail, the plan is dropped, and no row is touched or returned.
    if (assignments.empty()) {
        // Nothing to change: still check the filters, and touch no row.
        auto plan = build_select(table, RestQuery{{}, query.filters, {}, {}, {}, {}});
        if (!plan) {
            return Failure{plan.error()};
        }
    } else {
        auto statement = build_update(table, assignments, query.filters);
        if (!statement) {
            return Failure{statement.error()};
        }
        auto rows = db.query(*statement);
        if (!rows) {
            return Failure{database_error(table, rows.error())};
        }
        for (const auto& row : *rows) {
            // The first value of each row returned by the update is read as an int64 and later
            // passed to build_select_rows to fetch the shown columns of those rows.
            touched.push_back(std::get<std::int64_t>(row.at(0)));
        }
    }
    // With neither representation nor a single object asked for, the answer is an empty 204 and no
    // second read runs.
    if (!prefer.representation && !single) {
        return HttpReply::empty(204);
    }
    Json updated = Json::array();
    if (!touched.empty()) {
        auto rows = db.query(build_select_rows(table, *shown, touched));
        if (!rows) {
            return Failure{database_error(table, rows.error())};
        }
        for (const auto& row : *rows) {
            Json object = Json::object();
            for (std::size_t i = 0; i < shown->size(); ++i) {
                object[(*shown)[i]->name] = value_to_json(*(*shown)[i], row[i]);
            }
            updated.push_back(std::move(object));
        }
    }
    // A single-object request without representation still needs exactly one updated row: a filter
    // that matched 0 or 2 rows gives the 406 error, one row gives an empty 204.
    if (!prefer.representation) {
        if (updated.size() != 1) {
            return rows_reply(200, std::move(updated), true);
        }
        return HttpReply::empty(204);
    }
    return rows_reply(200, std::move(updated), single);
}

}  // namespace

// An unknown table gives 404 PGRST205 and a bad query gives its parse error, both before the store
// is touched. The time is read once, outside the database call, so every row of one insert gets
// the same value.
HttpReply RestService::handle(const RestRequest& request) {
    const Table* table = find_table(request.table);
    if (!table) {
        return HttpReply::error(
            ApiError{404, "PGRST205",
                     "Could not find the table 'public." + request.table + "' in the schema cache",
                     nullptr, nullptr});
    }
    auto query = parse_rest_query(request.params);
    if (!query) {
        return HttpReply::error(query.error());
    }
    const bool single = request.accept.find(kObjectMediaType) != std::string::npos;
    const std::int64_t now = clock_.now_micros();
    return store_.with_database([&](Database& db) -> HttpReply {
        Transaction tx(db);
        // The reply starts as a 405 error and is replaced only for GET, HEAD, POST and PATCH, so
        // any other method gets PGRST117.
        Result<HttpReply, ApiError> reply = Failure{ApiError{
            405, "PGRST117", "Unsupported HTTP method: " + request.method, nullptr, nullptr}};
        if (request.method == "GET" || request.method == "HEAD") {
            reply = read_rows(db, *table, *query, single);
        } else if (request.method == "POST") {
            reply = insert_rows(db, *table, *query, request, single, now);
        } else if (request.method == "PATCH") {
            reply = update_rows(db, *table, *query, request, single);
        }
        if (!reply) {
            return HttpReply::error(reply.error());  // the transaction rolls back
        }
        // The commit runs only after the operation succeeded; a failed commit is mapped by
        // database_error, e.g. a unique violation becomes 409.
        if (auto committed = tx.commit(); !committed) {
            return HttpReply::error(database_error(*table, committed.error()));
        }
        return std::move(*reply);
    });
}

}  // namespace tavrin::backend
