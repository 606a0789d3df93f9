/*
 * Serves a local HTTP server on the loopback address that answers REST table requests and a few
 * auth endpoints. The constructor sends every method and path to handle, which answers CORS
 * preflights itself and otherwise parses the query, identifies the caller, builds a log entry,
 * lets the fault injector drop, delay or replace the reply, and else calls route. route checks the
 * apikey header, then passes table paths to the REST service and three auth paths to the auth
 * service. The port kept by bind is handed to the connection dropper.
 */
#include "api_server.hpp"

#include "connection_dropper.hpp"
#include "server_clock.hpp"
#include "time_text.hpp"

#include <chrono>
#include <cstdio>
#include <thread>

namespace tavrin::backend {

namespace {

// A path starting with this prefix is a table request, and the rest of the path is the table name.
constexpr const char* kRestPrefix = "/rest/v1/";
constexpr const char* kAllowedMethods = "GET, POST, PATCH, DELETE, OPTIONS";
// Granted in a preflight only when the browser names no headers of its own.
constexpr const char* kDefaultAllowedHeaders =
    "apikey, authorization, content-type, prefer, accept, accept-profile, content-profile, "
    "x-client-info, x-supabase-api-version, x-retry-count";
// Lets browser scripts on other origins read these reply headers.
constexpr const char* kExposedHeaders = "Content-Range, Content-Location, X-Supabase-Api-Version";

// Key failures answer 401 with only message and hint, not the full ApiError shape.
HttpReply key_error(std::string message, std::string hint) {
    return HttpReply::json(401, Json{{"message", std::move(message)}, {"hint", std::move(hint)}});
}

// Every line of a header that may be sent more than once, joined as one list.
std::string joined_header(const httplib::Request& req, const char* name) {
    // Two Prefer lines, return=representation and count=exact, give return=representation,
    // count=exact; no such header gives an empty string.
    std::string out;
    const std::size_t count = req.get_header_value_count(name);
    for (std::size_t i = 0; i < count; ++i) {
        out += (i ? ", " : "") + req.get_header_value(name, i);
    }
    return out;
}

// Status and headers are always copied; a body is set only when the reply names a content type, so
// a reply without one goes out empty.
void send(const HttpReply& reply, httplib::Response& res) {
    res.status = reply.status;
    for (const auto& [name, value] : reply.headers) {
        res.set_header(name, value);
    }
    if (!reply.content_type.empty()) {
        res.set_content(reply.body, reply.content_type.c_str());
    }
}

// The request as the log keeps it; a sign-in's password and refresh token are masked.
Json log_entry(const httplib::Request& req, const std::string& path, const std::string& table,
               const std::string& raw_query, const QueryParams& params, const Caller& caller) {
    // Names are lower-cased and repeated headers joined with a comma, so X-Foo: a and x-foo: b log
    // as x-foo: a, b.
    Json headers = Json::object();
    for (const auto& [name, value] : req.headers) {
        std::string lower = name;
        for (char& c : lower) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (lower == "remote_addr" || lower == "remote_port" || lower == "local_addr" ||
            lower == "local_port") {
            continue;  // added by the HTTP library, not sent by the client
        }
        headers[lower] =
            headers.contains(lower) ? headers[lower].get<std::string>() + ", " + value : value;
    }
    Json query = Json::array();
    for (const auto& [key, value] : params) {
        query.push_back(Json::array({key, value}));
    }
    std::string body = req.body;
    if (path.rfind("/auth/", 0) == 0) {
        // Parsing without exceptions: text that is not JSON, or JSON that is not an object, is
        // logged unchanged.
        Json parsed = Json::parse(body, nullptr, false);
        if (parsed.is_object()) {
            for (const char* secret : {"password", "refresh_token"}) {
                if (parsed.contains(secret)) {
                    parsed[secret] = "[redacted]";
                }
            }
            // Re-serialising can change spacing against the raw body, while ordered_json keeps the
            // key order.
            body = parsed.dump();
        }
    }
    // An empty table or user id is logged as null rather than an empty string.
    return Json{{"time", format_timestamp(ServerClock::system_micros())},
                {"method", req.method},
                {"path", path},
                {"table", table.empty() ? Json(nullptr) : Json(table)},
                {"raw_query", raw_query},
                {"query", query},
                {"headers", headers},
                {"body", body},
                {"caller", Caller::kind_name(caller.kind)},
                {"user_id", caller.user_id.empty() ? Json(nullptr) : Json(caller.user_id)}};
}

}  // namespace

// One handler is registered for every method on the pattern .*, so all dispatching happens in
// handle and route.
ApiServer::ApiServer(RestService& rest, AuthService& auth, RequestLog& log, FaultInjector& faults,
                     bool verbose)
    : rest_(rest), auth_(auth), log_(log), faults_(faults), verbose_(verbose) {
    const auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        handle(req, res);
    };
    server_.Get(".*", handler);
    server_.Post(".*", handler);
    server_.Patch(".*", handler);
    server_.Put(".*", handler);
    server_.Delete(".*", handler);
    server_.Options(".*", handler);
    // Request bodies up to 64 MiB are accepted.
    server_.set_payload_max_length(64 * 1024 * 1024);
    // A reply goes out in more than one write; without this each small reply waits on the
    // client's delayed acknowledgement (about 40 ms on loopback).
    server_.set_tcp_nodelay(true);
    // Connections are served from a pool of 32 threads, so handle and the services it calls can
    // run on several threads at once.
    server_.new_task_queue = [] { return new httplib::ThreadPool(32); };
    // Any exception thrown while handling becomes a 500 with code XX000 and a generic message.
    server_.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
            send(HttpReply::error(ApiError{500, "XX000", "internal error", nullptr, nullptr}), res);
        });
}

int ApiServer::bind(int port) {
    port_ = port == 0 ? server_.bind_to_any_port("127.0.0.1")
                      : (server_.bind_to_port("127.0.0.1", port) ? port : -1);
    return port_;
}

void ApiServer::handle(const httplib::Request& req, httplib::Response& res) {
    // Set first so every reply, preflight and error alike, carries them.
    res.set_header("Access-Control-Allow-Origin", "*");
    res.set_header("Access-Control-Expose-Headers", kExposedHeaders);
    // Preflights are answered here and never reach the log, the fault injector or the key check.
    if (req.method == "OPTIONS") {
        const std::string requested = req.get_header_value("Access-Control-Request-Headers");
        res.status = 200;
        res.set_header("Access-Control-Allow-Methods", kAllowedMethods);
        // Whatever headers the browser asks for are granted as asked.
        res.set_header("Access-Control-Allow-Headers",
                       requested.empty() ? std::string(kDefaultAllowedHeaders) : requested);
        // Browsers may cache this preflight answer for 86400 seconds, one day.
        res.set_header("Access-Control-Max-Age", "86400");
        // Browsers ask before a page from elsewhere may call a loopback address.
        if (req.get_header_value("Access-Control-Request-Private-Network") == "true") {
            res.set_header("Access-Control-Allow-Private-Network", "true");
        }
        return;
    }

    const std::size_t question = req.target.find('?');
    // The raw query is everything after the first ? in the target, or empty when there is none.
    const std::string raw_query =
        question == std::string::npos ? "" : req.target.substr(question + 1);
    const std::string& path = req.path;
    const QueryParams params = parse_query_string(raw_query);
    std::string table;
    // For example /rest/v1/events gives the table events, while /rest/v1/ alone gives an empty
    // table and so falls through to the auth routes and a 404.
    if (path.rfind(kRestPrefix, 0) == 0) {
        table = path.substr(std::char_traits<char>::length(kRestPrefix));
    }
    // The caller is worked out for every request, auth ones included, so the log can record it.
    const Caller caller = auth_.identify(req.get_header_value("Authorization"));
    Json entry = log_entry(req, path, table, raw_query, params, caller);

    HttpReply reply;
    if (auto fault = faults_.take(req.method, table, path)) {
        // The label prefers drop, then a status, then a plain delay.
        entry["fault"] = fault->drop ? "drop" : fault->status ? "status" : "delay";
        // The delay comes first, so one fault can both delay and then drop or replace the reply.
        if (fault->delay_ms > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(fault->delay_ms));
        }
        // A dropped request is logged with a null status and gets no reply at all.
        if (fault->drop) {
            entry["status"] = nullptr;
            log_.add(std::move(entry));
            drop_connection(req.remote_addr, req.remote_port, port_);
            return;
        }
        // A status fault answers with its own body without any key or caller check; a fault with
        // neither drop nor status routes as usual after its delay.
        reply = fault->status ? HttpReply::json(*fault->status, fault->body)
                              : route(req, path, table, params, caller);
    } else {
        reply = route(req, path, table, params, caller);
    }
    // The entry is logged only once the final status is known.
    entry["status"] = reply.status;
    log_.add(std::move(entry));
    if (verbose_) {
        std::printf("%s %s %d\n", req.method.c_str(), path.c_str(), reply.status);
        std::fflush(stdout);
    }
    send(reply, res);
}

HttpReply ApiServer::route(const httplib::Request& req, const std::string& path,
                           const std::string& table, const QueryParams& params,
                           const Caller& caller) {
    // The key check comes first in route, for table and auth paths alike; a missing header and a
    // wrong one get different messages.
    if (!req.has_header("apikey")) {
        return key_error("No API key found in request",
                         "No `apikey` request header or url param was found.");
    }
    if (req.get_header_value("apikey") != auth_.settings().anon_key) {
        return key_error("Invalid API key",
                         "Double check your Supabase `anon` or `service_role` API key.");
    }
    if (!table.empty()) {
        // No Authorization gives PGRST302, an unusable one gives PGRST301 with the auth service's
        // reason; both answers ask for a Bearer token.
        if (caller.kind == Caller::Kind::None || caller.kind == Caller::Kind::Invalid) {
            HttpReply reply = HttpReply::error(ApiError{
                401, caller.kind == Caller::Kind::None ? "PGRST302" : "PGRST301",
                caller.kind == Caller::Kind::None ? "Authorization with a Bearer token is required"
                                                  : caller.problem,
                nullptr, nullptr});
            reply.headers.emplace_back("WWW-Authenticate", "Bearer");
            return reply;
        }
        // The REST service gets the method, table, query parameters, Accept header, all Prefer
        // lines joined, and the body.
        return rest_.handle({req.method, table, params, req.get_header_value("Accept"),
                             joined_header(req, "Prefer"), req.body});
    }
    HttpReply reply;
    // Auth routes match the exact path and method, so a GET to /auth/v1/token, for example, gets
    // the 404.
    if (path == "/auth/v1/token" && req.method == "POST") {
        reply = auth_.token(params, req.body);
    } else if (path == "/auth/v1/user" && req.method == "GET") {
        reply = auth_.user(req.get_header_value("Authorization"));
    } else if (path == "/auth/v1/logout" && req.method == "POST") {
        reply = auth_.logout(req.get_header_value("Authorization"), params);
    } else {
        return HttpReply::json(404, Json{{"message", "no route matched with those values"}});
    }
    // Added only to replies from the auth routes, not to the 404 or to REST replies.
    reply.headers.emplace_back("X-Supabase-Api-Version", "2024-01-01");
    return reply;
}

}  // namespace tavrin::backend
