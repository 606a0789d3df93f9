#include "control_server.hpp"

#include "query_string.hpp"
#include "seed_loader.hpp"
#include "time_text.hpp"

namespace tavrin::backend {

namespace {

// Invalid UTF-8 in strings is replaced during dump instead of throwing.
void reply_json(httplib::Response& res, int status, const Json& value) {
    res.status = status;
    res.set_content(value.dump(-1, ' ', false, Json::error_handler_t::replace),
                    "application/json; charset=utf-8");
}

void reply_error(httplib::Response& res, int status, const std::string& message) {
    reply_json(res, status, Json{{"error", message}});
}

// Malformed JSON becomes null, so a body that is literally null looks the same as a bad one to
// callers.
Json parse_or_null(const std::string& body) {
    Json value = Json::parse(body, nullptr, false);
    return value.is_discarded() ? Json(nullptr) : value;
}

}  // namespace

ControlServer::ControlServer(Store& store, ServerClock& clock, RequestLog& log,
                             FaultInjector& faults, std::string anon_key)
    : store_(store), clock_(clock), log_(log), faults_(faults), anon_key_(std::move(anon_key)) {
    server_.set_tcp_nodelay(true);  // as the API server: no delayed-acknowledgement stall per reply
    add_routes();
}

// Port 0 lets the library choose a free port and returns it; otherwise the requested port is
// returned on success and -1 on failure.
int ControlServer::bind(int port) {
    return port == 0 ? server_.bind_to_any_port("127.0.0.1")
                     : (server_.bind_to_port("127.0.0.1", port) ? port : -1);
}

void ControlServer::add_routes() {
    server_.Get("/health", [this](const httplib::Request&, httplib::Response& res) {
        reply_json(res, 200, Json{{"ok", true}, {"anon_key", anon_key_}});
    });
    server_.Post("/reset", [this](const httplib::Request&, httplib::Response& res) {
        // The store is cleared first; if that fails, the log, faults and clock are left as they
        // were.
        if (auto r = store_.clear(); !r) {
            return reply_error(res, 500, r.error());
        }
        log_.clear();
        faults_.clear();
        clock_.reset();
        reply_json(res, 200, Json{{"ok", true}});
    });
    server_.Post("/seed", [this](const httplib::Request& req, httplib::Response& res) {
        const Json seed = parse_or_null(req.body);
        if (seed.is_null()) {
            return reply_error(res, 400, "the seed is not valid JSON");
        }
        // load_seed gets its current time from the settable clock, so a time set through /clock is
        // the one it sees.
        auto summary = load_seed(store_, seed, clock_.now_micros());
        if (!summary) {
            return reply_error(res, 400, summary.error());
        }
        reply_json(res, 200, Json{{"users", summary->users}, {"rows", summary->rows}});
    });
    server_.Get("/requests", [this](const httplib::Request& req, httplib::Response& res) {
        Json filter = Json::object();
        // The query is parsed from the raw target; each key maps to one string value, and a
        // repeated key keeps its last value.
        const std::size_t question = req.target.find('?');
        if (question != std::string::npos) {
            for (const auto& [key, value] : parse_query_string(req.target.substr(question + 1))) {
                filter[key] = value;
            }
        }
        reply_json(res, 200, log_.matching(filter));
    });
    server_.Delete("/requests", [this](const httplib::Request&, httplib::Response& res) {
        log_.clear();
        reply_json(res, 200, Json{{"ok", true}});
    });
    server_.Get("/faults", [this](const httplib::Request&, httplib::Response& res) {
        reply_json(res, 200, faults_.pending());
    });
    server_.Post("/faults", [this](const httplib::Request& req, httplib::Response& res) {
        auto fault = Fault::from_json(parse_or_null(req.body));
        if (!fault) {
            return reply_error(res, 400, fault.error());
        }
        faults_.add(*fault);
        // Echoes the fault as parsed, so the caller sees how its body was read.
        reply_json(res, 200, fault->to_json());
    });
    server_.Delete("/faults", [this](const httplib::Request&, httplib::Response& res) {
        faults_.clear();
        reply_json(res, 200, Json{{"ok", true}});
    });
    server_.Post("/clock", [this](const httplib::Request& req, httplib::Response& res) {
        const Json body = parse_or_null(req.body);
        if (!body.is_object() || !body.contains("now")) {
            return reply_error(res, 400, "expected {\"now\": ISO time or null, \"frozen\": bool}");
        }
        // A null now returns the clock to its reset state.
        if (body["now"].is_null()) {
            clock_.reset();
        } else {
            const auto micros = body["now"].is_string()
                                    ? parse_timestamp(body["now"].get<std::string>())
                                    : std::nullopt;
            if (!micros) {
                return reply_error(res, 400, "\"now\" is not an ISO 8601 time");
            }
            // frozen defaults to true, and any non-boolean value also counts as true; only an
            // explicit false passes false.
            const Json frozen = body.value("frozen", Json(true));
            clock_.set(*micros, !frozen.is_boolean() || frozen.get<bool>());
        }
        reply_json(res, 200, Json{{"now", format_timestamp(clock_.now_micros())}});
    });
}

}  // namespace tavrin::backend
