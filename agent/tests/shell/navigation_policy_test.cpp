#include "shell/navigation_policy.hpp"

#include <gtest/gtest.h>

namespace tavrin::shell {
namespace {

TEST(NavigationPolicy, KeepsTheViewOnThePageOrigin) {
    struct Case {
        const char* url;
        bool allowed;
    };
    // A host that only starts with localhost does not match, nor does user info placed before
    // another host. Every other scheme is refused, local addresses included.
    const Case cases[] = {
        {"tavrin://localhost", true},
        {"tavrin://localhost/", true},
        {"tavrin://localhost/index.html?x#y", true},
        {"blob:tavrin://localhost/5d1c-44", true},
        {"tavrin://localhost.example/", false},
        {"tavrin://localhost@evil/", false},
        {"https://example.com/", false},
        {"http://127.0.0.1:54321/", false},
        {"file:///home/user/report.pdf", false},
        {"blob:https://example.com/1", false},
        {"data:text/html,<p>x</p>", false},
        {"about:blank", false},
        {"javascript:alert(1)", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(navigation_allowed(c.url), c.allowed) << c.url;
    }
}

}  // namespace
}  // namespace tavrin::shell
