/*
 * Checks the origin helpers against fixed inputs. requested_page must yield the page name only for
 * a single path segment directly below the given origin. on_origin must tell URIs of that origin
 * from look-alikes, and content_security_policy must reproduce one exact policy string for a
 * custom-scheme origin.
 */
#include "app/page_origin.hpp"

#include <gtest/gtest.h>

namespace marlowen {
namespace {

constexpr std::string_view kOrigin = "https://app.marlowen.invalid";

TEST(PageOrigin, OnlyThePagesOfTheOwnOriginAreServed) {
    struct Case {
        std::string_view uri;
        std::optional<std::string_view> page;
    };
    // Each look-alike host here shares a prefix with the origin, so a plain starts-with test would
    // accept it. The root, the bare origin, queries, fragments, nested paths and encoded or
    // backslash traversal all expect no page.
    const Case cases[] = {
        {"https://app.marlowen.invalid/card.html", "card.html"},
        {"https://app.marlowen.invalid/popup.js", "popup.js"},
        {"https://app.marlowen.invalid/", std::nullopt},
        {"https://app.marlowen.invalid", std::nullopt},
        {"https://app.marlowen.invalid.example.com/card.html", std::nullopt},
        {"https://app.marlowen.invalidx/card.html", std::nullopt},
        {"http://app.marlowen.invalid/card.html", std::nullopt},
        {"https://app.marlowen.invalid/card.html?x=1", std::nullopt},
        {"https://app.marlowen.invalid/card.html#top", std::nullopt},
        {"https://app.marlowen.invalid/a/card.html", std::nullopt},
        {"https://app.marlowen.invalid/..%2Fcard.html", std::nullopt},
        {"https://app.marlowen.invalid/..\\card.html", std::nullopt},
    };
    // Streaming the URI names the failing case in the test output.
    for (const Case& c : cases) EXPECT_EQ(requested_page(c.uri, kOrigin), c.page) << c.uri;

    EXPECT_TRUE(on_origin("https://app.marlowen.invalid/welcome.html", kOrigin));
    EXPECT_FALSE(on_origin("https://app.marlowen.invalid.evil/welcome.html", kOrigin));
    EXPECT_FALSE(on_origin("about:blank", kOrigin));
}

TEST(PageOrigin, ThePolicyAllowsTheOwnOriginAndNothingRemote) {
    // The Linux program's policy, which must not change.
    EXPECT_EQ(content_security_policy("marlowen://app"),
              "default-src 'none'; script-src marlowen://app; style-src marlowen://app "
              "'unsafe-inline'; img-src marlowen://app data:; font-src marlowen://app; "
              "connect-src 'none'; media-src 'none'; object-src 'none'; frame-src 'none'; "
              "worker-src 'none'; base-uri 'none'; form-action 'none'");
}

}  // namespace
}  // namespace marlowen
