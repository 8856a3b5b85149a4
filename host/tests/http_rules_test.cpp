#include "account/http_rules.hpp"

#include <gtest/gtest.h>

namespace marlowen {
namespace {

TEST(HttpRules, OriginsCompareSchemeHostAndPort) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"https://Account.Example/api?x=1", "https://account.example:443"},
        {"HTTPS://account.example:443/", "https://account.example:443"},
        {"https://account.example:0443", "https://account.example:443"},
        {"https://account.example:8443#f", "https://account.example:8443"},
        {"https://user:pw@account.example/", "https://account.example:443"},
        {"https://[::1]:8443/a", "https://[::1]:8443"},
        {"https://[::1]/a", "https://[::1]:443"},
        {"http://account.example/", "http://account.example:80"},
        {"https://account.example:x/", std::nullopt},
        {"https:///path", std::nullopt},
        {"account.example/path", std::nullopt},
    };
    for (const auto& [url, origin] : cases) EXPECT_EQ(url_origin(url), origin) << url;
}

TEST(HttpRules, ARedirectKeepsABodyToItsOrigin) {
    const std::string here = "https://account.example/api/apps/marlowen/settings";
    const HttpHop put{here, "PUT", std::string("{}")};
    const HttpHop post{here, "POST", std::string("{}")};
    const HttpHop get{here, "GET"};
    struct Case {
        HttpHop hop;
        long status;
        std::string next;
        std::optional<HttpHop> expected;  // nothing: refused
    };
    const Case cases[] = {
        // Within the origin, 307 and 308 keep the method and the body.
        {put, 307, "https://ACCOUNT.example:443/v2",
         HttpHop{"https://ACCOUNT.example:443/v2", "PUT", std::string("{}")}},
        {post, 308, "https://account.example/v2",
         HttpHop{"https://account.example/v2", "POST", std::string("{}")}},
        // To another origin, they would send the body again: refused.
        {put, 307, "https://elsewhere.example/v2", std::nullopt},
        {post, 308, "https://account.example:8443/v2", std::nullopt},
        // A POST redirected by 301, 302 or 303 becomes a GET without a body, which may go on.
        {post, 302, "https://elsewhere.example/v2", HttpHop{"https://elsewhere.example/v2", "GET"}},
        {put, 303, "https://elsewhere.example/v2", HttpHop{"https://elsewhere.example/v2", "GET"}},
        {put, 301, "https://elsewhere.example/v2", std::nullopt},
        {get, 307, "https://elsewhere.example/v2", HttpHop{"https://elsewhere.example/v2", "GET"}},
        // Never off HTTPS.
        {get, 302, "http://account.example/v2", std::nullopt},
        {get, 302, "not an address", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hop.method + " " + std::to_string(c.status) + " " + c.next);
        const auto next = follow_redirect(c.hop, c.status, c.next);
        if (c.expected) {
            ASSERT_TRUE(next) << next.error();
            EXPECT_EQ(*next, *c.expected);
        } else {
            ASSERT_FALSE(next);
            EXPECT_FALSE(next.error().empty());
        }
    }
}

}  // namespace
}  // namespace marlowen
