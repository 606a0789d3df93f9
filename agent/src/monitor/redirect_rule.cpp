#include "monitor/redirect_rule.hpp"

namespace tavrin::monitor {

std::optional<HttpMethod> method_after_redirect(HttpMethod method, long status) {
    switch (status) {
        case 303:
            return HttpMethod::Get;
        case 301:
        case 302:
            return method == HttpMethod::Post ? HttpMethod::Get : method;
        case 307:
        case 308:
            return method;
        default:
            return std::nullopt;
    }
}

}  // namespace tavrin::monitor
