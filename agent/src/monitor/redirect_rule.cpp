#include "monitor/redirect_rule.hpp"

namespace tavrin::monitor {

bool follows_redirect(HttpMethod method, long status) {
    switch (status) {
        case 301:
        case 302:
            return method != HttpMethod::Post;
        case 303:
            return method == HttpMethod::Get;
        case 307:
        case 308:
            return true;
        default:
            return false;
    }
}

}  // namespace tavrin::monitor
