#pragma once

// Redirects that try to take the bearer token, or a request body, away from the account
// service's origin, run through send_following_redirects with each HTTP library's own reading of
// addresses. The same table runs with every library, so that a reading that differs from the
// others shows up here and not in the field.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/http_rules.hpp"

namespace marlowen::testing {

inline constexpr const char* kTokenHome = "https://api.example/api/apps/marlowen/settings";

enum class RedirectOutcome {
    refused,        // the redirect is not followed at all
    token_kept,     // followed, to the origin, with the token
    token_dropped,  // followed elsewhere, without the token
};

struct HostileRedirect {
    const char* location;
    RedirectOutcome outcome;
};

inline const std::vector<HostileRedirect>& hostile_redirects() {
    using enum RedirectOutcome;
    static const std::vector<HostileRedirect> table = {
        // Read as the origin by a rule that stops the host at "#", "?" or the last "@", and as
        // evil.example by a library that does not.
        {"https://api.example#@evil.example/x", refused},
        {"https://api.example?@evil.example/x", refused},
        {"https://x@evil.example:443@api.example/", refused},
        {"https://api.example@evil.example/", refused},
        {"https://evil.example@api.example/", refused},
        {"https://api.example:443@evil.example/", refused},
        {"//api.example#@evil.example/x", refused},
        {"//evil.example@api.example/x", refused},
        {"https://[::1]@evil.example/", refused},
        {"https://api.example\\@evil.example/", refused},
        {"/\\evil.example/x", refused},
        {"https://api.example%2F@evil.example/", refused},
        {" https://evil.example/", refused},
        {"https://api.example\t@evil.example/", refused},
        // Ports that are not plainly one number, or that wrap around to 443 in 16 bits.
        {"https://api.example:443:8443/", refused},
        {"https://api.example:44x/", refused},
        {"https://api.example:/", refused},
        {"https://api.example:65979/", refused},
        {"https://api.example:+443/", refused},
        // Off HTTPS.
        {"http://api.example/x", refused},
        {"ftp://api.example/x", refused},
        // Plain addresses: the origin keeps the token, and every other host goes without it.
        {"https://API.example:443/x", token_kept},
        {"/api/v2/settings", token_kept},
        {"https://api.example/x@evil.example", token_kept},
        {"https:evil.example/x", token_kept},
        {"https://evil.example/x", token_dropped},
        {"//evil.example/x", token_dropped},
        {"https://api.example.evil.example/", token_dropped},
        {"https://api.example:8443/", token_dropped},
        {"https://127.0.0.1/", token_dropped},
        {"https://[::1]:443/", token_dropped},
    };
    return table;
}

// Answers of a stand-in library, built member by member: GCC's optimiser warns about the
// strings of a nested aggregate initialiser inside a std::function.
inline HttpHopAnswer redirect_answer(long status, std::string location) {
    HttpHopAnswer answer;
    answer.response.status = status;
    answer.location = std::move(location);
    return answer;
}

inline HttpHopAnswer settings_answer() {
    HttpHopAnswer answer;
    answer.response.status = 200;
    answer.response.body = "{}";
    return answer;
}

// Runs every Location of the table once after a GET with the token and once after a PUT with a
// body (307, which keeps the body), with `crack` as the library's reading of each address.
inline void expect_token_stays_home(const UrlCracker& crack) {
    const auto home = crack(kTokenHome);
    ASSERT_TRUE(home);
    for (const HostileRedirect& redirect : hostile_redirects()) {
        for (const char* method : {"GET", "PUT"}) {
            SCOPED_TRACE(std::string(method) + " redirected to \"" + redirect.location + "\"");
            struct Hop {
                std::optional<UrlTarget> target;
                bool authorised;
                bool has_body;
            };
            std::vector<Hop> hops;
            const bool put = std::string_view(method) == "PUT";
            const HttpRequest request{method, kTokenHome, std::string("tok"),
                                      put ? std::optional<std::string>("{}") : std::nullopt};
            const auto answer = send_following_redirects(
                request, crack,
                [&](const HttpHop& hop,
                    bool authorised) -> std::expected<HttpHopAnswer, std::string> {
                    hops.push_back({crack(hop.url), authorised, hop.body.has_value()});
                    if (hops.size() == 1) {
                        return redirect_answer(put ? 307 : 302, redirect.location);
                    }
                    return settings_answer();
                });
            // Whatever else happens, neither the token nor the body reaches another origin.
            for (const Hop& hop : hops) {
                if (hop.authorised || hop.has_body) {
                    ASSERT_TRUE(hop.target);
                    EXPECT_EQ(hop.target->host, home->host);
                    EXPECT_EQ(hop.target->port, home->port);
                }
            }
            switch (redirect.outcome) {
                case RedirectOutcome::refused:
                    EXPECT_FALSE(answer);
                    EXPECT_EQ(hops.size(), 1u);
                    break;
                case RedirectOutcome::token_kept:
                    ASSERT_TRUE(answer) << answer.error();
                    ASSERT_EQ(hops.size(), 2u);
                    EXPECT_TRUE(hops[1].authorised);
                    EXPECT_EQ(hops[1].has_body, put);
                    break;
                case RedirectOutcome::token_dropped:
                    // A body would go elsewhere: the redirect is refused instead.
                    EXPECT_EQ(answer.has_value(), !put);
                    ASSERT_EQ(hops.size(), put ? 1u : 2u);
                    if (!put) {
                        EXPECT_FALSE(hops[1].authorised);
                    }
                    break;
            }
        }
    }
}

}  // namespace marlowen::testing
