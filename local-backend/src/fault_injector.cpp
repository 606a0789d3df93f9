/*
 * Builds faults from JSON specs and keeps them in a mutex-guarded list that request handling
 * consumes through take. Each take uses up one of a fault's count and removes the fault at zero,
 * so it affects exactly that many matching requests. pending and clear let tests inspect or drop
 * whatever is left.
 */
#include "fault_injector.hpp"

namespace tavrin::backend {

Result<Fault, std::string> Fault::from_json(const Json& spec) {
    if (!spec.is_object()) {
        return fail("a fault is a JSON object");
    }
    Fault fault;
    try {
        // value() throws when a key is present with the wrong JSON type; the catch below turns
        // that into an error message.
        fault.method = spec.value("method", "*");
        fault.table = spec.value("table", "");
        fault.path = spec.value("path", "");
        fault.count = spec.value("count", 1);
        // A null status is treated the same as an absent one.
        if (spec.contains("status") && !spec["status"].is_null()) {
            fault.status = spec["status"].get<int>();
        }
        // Without a body of its own, an error status answers in the usual error shape, so that
        // clients see an error rather than a null result.
        fault.body = spec.value("body", Json{{"code", "injected_fault"},
                                             {"details", nullptr},
                                             {"hint", nullptr},
                                             {"message", "Injected fault"}});
        fault.delay_ms = spec.value("delay_ms", 0);
        fault.drop = spec.value("drop", false);
    } catch (const Json::exception& e) {
        return fail(std::string("bad fault: ") + e.what());
    }
    // These checks run after parsing; for example {"status": 503} passes with count 1, while
    // {"count": 0, "drop": true} fails.
    if (fault.count < 1 || fault.delay_ms < 0 || fault.delay_ms > 600000) {
        return fail("count must be at least 1 and delay_ms between 0 and 600000");
    }
    if (fault.status && (*fault.status < 100 || *fault.status > 599)) {
        return fail("status must be an HTTP status code");
    }
    if (!fault.status && !fault.drop && fault.delay_ms == 0) {
        return fail("a fault needs a status, a delay_ms or drop");
    }
    return fault;
}

Json Fault::to_json() const {
    return Json{{"method", method},
                {"table", table},
                {"path", path},
                {"count", count},
                {"status", status ? Json(*status) : Json(nullptr)},
                {"body", body},
                {"delay_ms", delay_ms},
                {"drop", drop}};
}

void FaultInjector::add(Fault fault) {
    std::lock_guard lock(mutex_);
    faults_.push_back(std::move(fault));
}

void FaultInjector::clear() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

Json FaultInjector::pending() const {
    std::lock_guard lock(mutex_);
    Json out = Json::array();
    for (const auto& f : faults_) {
        out.push_back(f.to_json());
    }
    return out;
}

std::optional<Fault> FaultInjector::take(const std::string& method, const std::string& table,
                                         const std::string& path) {
    std::lock_guard lock(mutex_);
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        // Faults are tried in the order they were added and the first match wins, even when a
        // later one is more specific.
        if ((it->method == "*" || it->method == method) &&
            (it->table.empty() || it->table == table) && (it->path.empty() || it->path == path)) {
            // Copied before the decrement, so the returned fault still shows its count at that
            // moment; a fault with count 2 is taken twice, and the second take erases it.
            Fault taken = *it;
            if (--it->count == 0) {
                faults_.erase(it);
            }
            return taken;
        }
    }
    return std::nullopt;
}

}  // namespace tavrin::backend
