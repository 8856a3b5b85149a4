/*
 * Tests the account HTTP rules: which references have a plain authority, how a redirect Location
 * resolves against the current address, and which redirects keep the method and body. It also
 * checks how send_following_redirects carries the token. The rules read addresses through a
 * UrlCracker, so the tests build two readings to check the token stays with its origin under
 * either one. The standard reading ends the authority at a slash, query or fragment; the careless
 * one ends it only at a slash. Senders are lambdas that record each hop and answer with canned
 * redirects or settings.
 */
#include "account/http_rules.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "support/hostile_redirects.hpp"

namespace marlowen {
namespace {

// Lower-cases byte by byte; the cast to unsigned char keeps tolower defined for bytes above 127.
std::string lower(std::string_view text) {
    std::string out(text);
    std::ranges::transform(out, out.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Stand-ins for an HTTP library's reading of an address. `host_ends_at` says which characters
// end the authority: the standard reading ends it at "/", "?" or "#"; a careless one, like
// WinHTTP's under Wine, only at "/", and takes the host after the last "@" before that.
UrlCracker reading(std::string_view host_ends_at) {
    // The ending characters are copied into the lambda so the cracker does not depend on the
    // argument's lifetime.
    return [ends = std::string(host_ends_at)](const std::string& url) -> std::optional<UrlTarget> {
        const std::size_t separator = url.find("://");
        // No "://", or an empty scheme, gives no target.
        if (separator == std::string::npos || separator == 0) return std::nullopt;
        std::string_view authority = std::string_view(url).substr(separator + 3);
        // The authority runs up to the first ending character, or to the end of the address if
        // there is none.
        authority = authority.substr(0, std::min(authority.find_first_of(ends), authority.size()));
        if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
            authority.remove_prefix(at + 1);
        }
        std::string_view host = authority;
        std::string_view port;
        // A colon with a ']' after it lies inside brackets and belongs to the host; for
        // "[::1]:8443" the last colon comes after the ']' and starts the port.
        const std::size_t colon = authority.rfind(':');
        if (colon != std::string_view::npos &&
            authority.find(']', colon) == std::string_view::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
        }
        // An empty host, or a port longer than five characters or holding a non-digit, cannot be
        // read.
        if (host.empty() || port.size() > 5 ||
            !std::ranges::all_of(port, [](char c) { return c >= '0' && c <= '9'; })) {
            return std::nullopt;
        }
        const std::string scheme = lower(url.substr(0, separator));
        const int number =
            port.empty() ? (scheme == "https" ? 443 : 80) : std::stoi(std::string(port));
        // Scheme and host are lower-cased, so origins compare without regard to letter case.
        return UrlTarget{scheme, lower(host), static_cast<std::uint16_t>(number % 65536)};
    };
}

const UrlCracker standard_reading = reading("/?#");
const UrlCracker careless_reading = reading("/");

TEST(HttpRules, AnAuthorityIsAPlainHostAndAnOptionalPortOfDigits) {
    // A reference with no scheme and authority counts as plain, having no authority to misread.
    // User info, a query or fragment right after the host, an empty or out-of-range port, broken
    // brackets, an empty host or a percent escape each make it not plain.
    const std::pair<const char*, bool> cases[] = {
        {"https://account.example/api?x=1", true},
        {"https://Account.Example:8443/a", true},
        {"https://account.example", true},
        {"https://[::1]:8443/a", true},
        {"https://127.0.0.1:65535/", true},
        {"//account.example/a", true},
        // No authority of its own.
        {"/api/x@y", true},
        {"?next=https://a@b", true},
        {"sibling#x", true},
        {"https://user@account.example/", false},
        {"https://account.example?x/", false},
        {"https://account.example#x", false},
        {"https://account.example:/", false},
        {"https://account.example:65536/", false},
        {"https://account.example:1:2/", false},
        {"https://[::1/", false},
        {"https://[]/", false},
        {"https:///path", false},
        {"https://acc%6Funt.example/", false},
    };
    for (const auto& [reference, plain] : cases) {
        EXPECT_EQ(has_plain_authority(reference), plain) << reference;
    }
}

TEST(HttpRules, RedirectTargetsResolveAgainstTheCurrentAddress) {
    const std::string current = "https://a.example:8443/api/apps/token?x=1";
    // A scheme-relative reference takes the current scheme, and a relative path replaces the last
    // segment without collapsing dot segments, as next/../x shows.
    const std::pair<const char*, const char*> cases[] = {
        {"https://b.example/next", "https://b.example/next"},
        {"http://b.example/next", "http://b.example/next"},
        {"//b.example/next", "https://b.example/next"},
        {"/other?y=2", "https://a.example:8443/other?y=2"},
        {"sibling", "https://a.example:8443/api/apps/sibling"},
        {"?y=2", "https://a.example:8443/api/apps/token?y=2"},
        {"next/../x", "https://a.example:8443/api/apps/next/../x"},
    };
    for (const auto& [location, expected] : cases) {
        EXPECT_EQ(resolve_redirect(current, location), expected) << location;
    }
    // A current address with no path still gets a slash before a relative reference.
    EXPECT_EQ(resolve_redirect("https://a.example", "path"), "https://a.example/path");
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
        {post, 308, "/v2", HttpHop{"https://account.example/v2", "POST", std::string("{}")}},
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
        const auto next = follow_redirect(c.hop, c.status, c.next, standard_reading);
        if (c.expected) {
            // Each expected hop must come back whole, and each refusal must carry a non-empty
            // reason.
            ASSERT_TRUE(next) << next.error();
            EXPECT_EQ(*next, *c.expected);
        } else {
            ASSERT_FALSE(next);
            EXPECT_FALSE(next.error().empty());
        }
    }
}

TEST(HttpRules, HostileRedirectsNeverTakeTheTokenFromItsOrigin) {
    {
        SCOPED_TRACE("standard reading");
        testing::expect_token_stays_home(standard_reading);
    }
    {
        SCOPED_TRACE("careless reading");
        testing::expect_token_stays_home(careless_reading);
    }
}

// The library connects where its own reading says: a rule that read the address differently
// would send the token to whichever host the library found.
TEST(HttpRules, TheTokenFollowsTheLibrarysReadingOfTheOriginalAddress) {
    // The "#" hides "@evil.example" from the standard reading but not from the careless one, which
    // takes evil.example as the host.
    const std::string home = "https://api.example#@evil.example/settings";
    std::vector<std::pair<std::string, bool>> hops;
    // Records each hop's address and whether it carried the token. The first hop answers a
    // redirect to api.example; later hops answer with the settings.
    const auto sender = [&hops](const HttpHop& hop,
                                bool authorised) -> std::expected<HttpHopAnswer, std::string> {
        hops.emplace_back(hop.url, authorised);
        if (hops.size() == 1) return testing::redirect_answer(302, "https://api.example/x");
        return testing::settings_answer();
    };
    // Read carelessly, the request's own origin is evil.example: the redirect to api.example
    // leaves that origin, and the token with it stays behind.
    ASSERT_TRUE(
        send_following_redirects({"GET", home, std::string("tok")}, careless_reading, sender));
    ASSERT_EQ(hops.size(), 2u);
    EXPECT_TRUE(hops[0].second);
    EXPECT_FALSE(hops[1].second);
}

TEST(HttpRules, RequestsTheRulesRefuseNeverReachTheLibrary) {
    int sent = 0;
    // Counts each send and answers with a redirect to the same relative path, so any request that
    // is sent at all loops.
    const auto sender = [&sent](const HttpHop&, bool) -> std::expected<HttpHopAnswer, std::string> {
        ++sent;
        return testing::redirect_answer(302, "/again");
    };
    // Each of these is refused before sending: a method the rules do not allow, a token containing
    // a line break, plain HTTP, and an address that cannot be read.
    const HttpRequest refused[] = {
        {"DELETE", testing::kTokenHome, std::string("tok")},
        {"GET", testing::kTokenHome, std::string("tok\r\nX-Extra: 1")},
        {"GET", "http://api.example/settings", std::string("tok")},
        {"GET", "not an address", std::string("tok")},
    };
    for (const HttpRequest& request : refused) {
        const auto answer = send_following_redirects(request, standard_reading, sender);
        ASSERT_FALSE(answer) << request.method << " " << request.url;
        EXPECT_FALSE(answer.error().empty());
    }
    EXPECT_EQ(sent, 0);

    // A service that redirects for ever is given up after ten redirects.
    const auto looped = send_following_redirects({"GET", testing::kTokenHome, std::string("tok")},
                                                 standard_reading, sender);
    ASSERT_FALSE(looped);
    EXPECT_EQ(looped.error(), "more than 10 redirects");
    // The first request plus each followed redirect makes kMaxHttpRedirects + 1 sends before the
    // next redirect is given up.
    EXPECT_EQ(sent, kMaxHttpRedirects + 1);
}

}  // namespace
}  // namespace marlowen
