/*
 * Tests the pure pieces of the loopback sign-in. It covers base64url encoding, building the
 * verifier, challenge and app_state from fake random bytes and a fake SHA-256, and building the
 * start URL. It also covers parsing query values and the request line, reading that line from a
 * connection, judging the callback and the exact answer bytes. PiecewiseConnection plays the
 * socket for read_request_line, and SleepyClock records waits instead of sleeping, so deadlines
 * are checked by totals. EchoSha256's digest is shown below to be the first 32 bytes of its input.
 */
#include "account/sign_in_protocol.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <stop_token>
#include <vector>

#include "support/account_fakes.hpp"

namespace marlowen {
namespace {

using namespace std::chrono_literals;
using testing::CountingRandom;
using testing::EchoSha256;

// Copies the characters into bytes so string literals can be fed to base64url, which takes a byte
// vector.
std::string base64url_of(std::string_view text) {
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    return base64url(bytes);
}

TEST(SignInSecrets, UrlSafeBase64WithoutPadding) {
    // RFC 4648's test vectors, unpadded, and the two characters where the alphabets differ.
    EXPECT_EQ(base64url_of(""), "");
    // Each 3 input bytes make 4 characters; a final 1 or 2 bytes make 2 or 3 characters, and no
    // '=' padding is added.
    EXPECT_EQ(base64url_of("f"), "Zg");
    EXPECT_EQ(base64url_of("fo"), "Zm8");
    EXPECT_EQ(base64url_of("foo"), "Zm9v");
    EXPECT_EQ(base64url_of("foob"), "Zm9vYg");
    EXPECT_EQ(base64url_of("fooba"), "Zm9vYmE");
    EXPECT_EQ(base64url_of("foobar"), "Zm9vYmFy");
    // Bytes 0xFB 0xFF give 62, 63 and 60 as 6-bit groups, which standard base64 writes as "+/8";
    // the URL-safe alphabet must write "-_8".
    EXPECT_EQ(base64url_of("\xFB\xFF"), "-_8");
    // RFC 7636 appendix B: the verifier's octets, then the SHA-256 digest of the verifier.
    const std::vector<std::uint8_t> verifier_octets = {
        116, 24,  223, 180, 151, 153, 224, 37,  79, 250, 96, 125, 216, 173, 187, 186,
        22,  212, 37,  77,  105, 214, 191, 240, 91, 88,  5,  88,  83,  132, 141, 121};
    // 32 bytes encode to 43 characters: 30 bytes give 40, and the last 2 give 3 more.
    EXPECT_EQ(base64url(verifier_octets), "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
    const std::vector<std::uint8_t> digest = {19, 211, 30,  150, 26,  26,  216, 236, 47,  22,  177,
                                              12, 76,  152, 46,  8,   118, 168, 120, 173, 109, 241,
                                              68, 86,  110, 225, 137, 74,  203, 112, 249, 195};
    EXPECT_EQ(base64url(digest), "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(SignInSecrets, VerifierChallengeAndAppStateFromRandomBytes) {
    CountingRandom random;
    EchoSha256 sha256;
    // The result is falsy when no secrets could be made, so it is checked before use.
    const auto secrets = make_sign_in_secrets(random, sha256);
    ASSERT_TRUE(secrets);
    // 48 bytes 0..47, then 16 bytes 48..63.
    EXPECT_EQ(secrets->verifier,
              "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4v");
    // 48 bytes encode to exactly 64 characters and 16 bytes to 22, neither with padding.
    EXPECT_EQ(secrets->app_state, "MDEyMzQ1Njc4OTo7PD0-Pw");
    // The digest of the verifier's characters, encoded the same way.
    EXPECT_EQ(secrets->challenge, base64url_of(secrets->verifier.substr(0, 32)));
    EXPECT_EQ(secrets->challenge.size(), 43u);

    // A failing random source yields no secrets at all.
    random.fails = true;
    EXPECT_FALSE(make_sign_in_secrets(random, sha256));
}

TEST(SignInSecrets, StartUrlCarriesTheEscapedRedirectAndTheSecretsAsTheyAre) {
    // The fields are verifier, challenge and app_state; their '-' and '_' reach the URL unescaped,
    // while the redirect's ':' and '/' are percent-encoded.
    const SignInSecrets secrets{"verifier", "CHAL-_", "STATE_-"};
    EXPECT_EQ(redirect_address(49152), "http://127.0.0.1:49152/auth");
    EXPECT_EQ(sign_in_start_url("https://account.test", 49152, secrets),
              "https://account.test/api/auth/google/start?app=marlowen&platform=windows"
              "&return=http%3A%2F%2F127.0.0.1%3A49152%2Fauth&challenge=CHAL-_&app_state=STATE_-");
}

// Rules shown by the cases: the first piece whose name matches exactly wins; the value runs from
// the first '='; '+' becomes a space; %XX is decoded in either case; a malformed escape stays
// literal; decoded bytes that are not UTF-8 become one replacement character per ill-formed
// sequence.
TEST(CallbackQuery, LookupAndDecoding) {
    struct Case {
        std::string_view query;
        std::string_view name;
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {"code=abc&app_state=xyz", "code", "abc"},
        {"app_state=xyz&code=abc", "code", "abc"},
        {"app_state=xyz", "code", std::nullopt},
        {"", "code", std::nullopt},
        {"code&code=second", "code", "second"},  // a piece without "=" is skipped
        {"code=first&code=second", "code", "first"},
        {"code=", "code", ""},
        {"code=a=b", "code", "a=b"},
        {"co%64e=x", "code", std::nullopt},  // names are not decoded
        {"xcode=1&code=2", "code", "2"},
        {"code=a%2Bb+c", "code", "a+b c"},
        {"code=%e2%80%99%E2%80%99", "code", "\xE2\x80\x99\xE2\x80\x99"},
        {"code=100%&x=%zz%4", "code", "100%"},
        {"x=%zz%4", "x", "%zz%4"},
        {"code=%FF%C3", "code", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        // An ill-formed sequence is replaced as a whole: the lead byte with its valid tail.
        {"code=%E2%80x", "code", "\xEF\xBF\xBDx"},
        {"code=%ED%A0%80", "code", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
    };
    for (const Case& c : cases) {
        EXPECT_EQ(query_value(c.query, c.name), c.value) << c.query;
    }
}

// Words are split on spaces and tabs, leading ones included; a line with no second word, or one
// that is not UTF-8 anywhere, gives an empty path and query.
TEST(CallbackRequest, TheTargetIsTheSecondWordSplitAtItsFirstQuestionMark) {
    struct Case {
        std::string_view line;
        std::string_view path;
        std::string_view query;
    };
    const Case cases[] = {
        {"GET /auth?code=a&app_state=b HTTP/1.1\r\n", "/auth", "code=a&app_state=b"},
        {"GET /auth HTTP/1.1\r\n", "/auth", ""},
        {"GET /auth?a?b\n", "/auth", "a?b"},
        {"  GET\t /favicon.ico  HTTP/1.1", "/favicon.ico", ""},
        {"GET", "", ""},
        {"", "", ""},
        {"GET /auth?code=\xFF HTTP/1.1\r\n", "", ""},  // not UTF-8: an empty line
    };
    for (const Case& c : cases) {
        const RequestTarget target = request_target(c.line);
        EXPECT_EQ(target.path, c.path) << c.line;
        EXPECT_EQ(target.query, c.query) << c.line;
    }
}

// Hands out its bytes in pieces of a fixed size, then closes or falls silent.
class PiecewiseConnection final : public CallbackConnection {
  public:
    PiecewiseConnection(testing::SleepyClock& clock, std::string bytes, std::size_t piece,
                        bool falls_silent)
        : m_clock(clock), m_bytes(std::move(bytes)), m_piece(piece), m_silent(falls_silent) {}
    // Counts the read before calling on_read, so a hook sees the number of the read in progress.
    // Once the bytes run out, it returns nullopt as a closed peer or, when silent, spends the
    // whole wait on the clock and returns 0.
    std::optional<std::size_t> read(std::span<char> buffer,
                                    std::chrono::milliseconds wait) override {
        ++reads;
        if (on_read) on_read();
        if (m_offset == m_bytes.size()) {
            if (!m_silent) return std::nullopt;
            m_clock.sleep_for(wait, {});
            return 0;
        }
        // Each read is capped by the caller's buffer, the piece size and what remains, so a piece
        // size of 1 trickles a byte per read.
        const std::size_t n = std::min({buffer.size(), m_piece, m_bytes.size() - m_offset});
        std::copy_n(m_bytes.data() + m_offset, n, buffer.data());
        m_offset += n;
        return n;
    }
    bool write_all(std::string_view) override { return true; }
    int reads = 0;
    std::function<void()> on_read;

  private:
    testing::SleepyClock& m_clock;
    std::string m_bytes;
    std::size_t m_piece;
    bool m_silent;
    std::size_t m_offset = 0;
};

TEST(CallbackRequest, TheLineIsReadUpToItsLineFeedOrWhateverCameBeforeTheEnd) {
    testing::SleepyClock clock;
    PiecewiseConnection pieces(clock, "GET /auth?code=x HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 5,
                               false);
    // The line is 27 bytes; five 5-byte reads give 25, and the sixth brings "\r\nHos", of which
    // only the bytes up to the line feed are returned.
    EXPECT_EQ(read_request_line(pieces, clock, {}), "GET /auth?code=x HTTP/1.1\r\n");
    PiecewiseConnection closed(clock, "GET /", 100, false);
    // A peer that closes before a line feed still yields what it sent.
    EXPECT_EQ(read_request_line(closed, clock, {}), "GET /");
    // A peer that never ends its line cannot make the listener hold more than the limit.
    PiecewiseConnection endless(clock, std::string(kMaxRequestLine * 2, 'a'), 8192, false);
    // The read stops at exactly kMaxRequestLine bytes, and no read had to wait because data kept
    // arriving.
    EXPECT_EQ(read_request_line(endless, clock, {}).size(), kMaxRequestLine);
    EXPECT_EQ(clock.slept(), 0ms);

    // One that falls silent is given up at its deadline, in short waits.
    PiecewiseConnection silent(clock, "GET /auth?code=x", 100, true);
    EXPECT_EQ(read_request_line(silent, clock, {}), "GET /auth?code=x");
    // The first read brings the 16 bytes; every later read waits one kConnectionPoll on the clock
    // until the waits add up to kConnectionDeadline.
    EXPECT_EQ(clock.slept(), kConnectionDeadline);
    EXPECT_EQ(silent.reads, 1 + kConnectionDeadline / kConnectionPoll);
}

TEST(CallbackRequest, AStopEndsTheReadingAtOnce) {
    testing::SleepyClock clock;
    std::stop_source stop;
    // On the third single-byte read the stop is requested; that read's byte is kept, and no fourth
    // read is made.
    PiecewiseConnection trickle(clock, std::string(1000, 'a'), 1, false);
    trickle.on_read = [&] {
        if (trickle.reads == 3) stop.request_stop();
    };
    EXPECT_EQ(read_request_line(trickle, clock, stop.get_token()), "aaa");
    EXPECT_EQ(trickle.reads, 3);
}

// A callback is accepted only on the exact path /auth with an app_state equal to the expected one.
// An empty code still counts as a code, while an accepted request with an error instead of a code
// carries none. A shorter or longer state, a missing state, a trailing slash or another path is
// refused.
TEST(CallbackRequest, OnlyTheRightAppStateOnAuthIsAccepted) {
    const auto decide = [](std::string_view line) {
        return decide_callback(request_target(line), "STATE");
    };
    EXPECT_EQ(decide("GET /auth?code=C&app_state=STATE HTTP/1.1").code, "C");
    EXPECT_EQ(decide("GET /auth?app_state=STATE&code=C HTTP/1.1").code, "C");
    EXPECT_TRUE(decide("GET /auth?app_state=STATE&code= HTTP/1.1").accepted);
    EXPECT_EQ(decide("GET /auth?app_state=STATE&code= HTTP/1.1").code, "");
    const auto refused = decide("GET /auth?app_state=STATE&error=access_denied HTTP/1.1");
    EXPECT_TRUE(refused.accepted);
    EXPECT_FALSE(refused.code);
    for (const char* line :
         {"GET /auth?code=C&app_state=STAT HTTP/1.1", "GET /auth?code=C&app_state=STATEX HTTP/1.1",
          "GET /auth?code=C HTTP/1.1", "GET /auth/?code=C&app_state=STATE",
          "GET /favicon.ico HTTP/1.1", ""}) {
        const auto decision = decide(line);
        EXPECT_FALSE(decision.accepted) << line;
        EXPECT_FALSE(decision.code) << line;
    }
}

// Content-Length 9 is the length of "Not found"; the page's length comes from page.size(), a byte
// count, in which the curly apostrophe takes 3 UTF-8 bytes.
TEST(CallbackAnswer, ExactBytes) {
    EXPECT_EQ(not_found_answer(),
              "HTTP/1.1 404 Not Found\r\nContent-Type: text/html; charset=utf-8\r\n"
              "Content-Length: 9\r\nConnection: close\r\n\r\nNot found");
    const std::string page =
        R"(<!doctype html><html><head><meta charset="utf-8"><title>Marlowen</title>)"
        "\n"
        R"(<style>body{margin:0;min-height:100vh;display:grid;place-items:center;)"
        R"(font:16px/1.5 -apple-system,BlinkMacSystemFont,"Segoe UI",Roboto,sans-serif;)"
        R"(background:#FAFBFE;color:#1D1E20})"
        "\n"
        R"(@media (prefers-color-scheme:dark){body{background:#090A0C;color:#F4F6F8}})"
        R"(main{text-align:center;padding:24px}h1{font-size:24px;margin:0 0 8px})"
        R"(p{margin:0;opacity:.7}</style></head>)"
        "\n"
        "<body><main><h1>You\u2019re signed in to Marlowen.</h1>"
        "<p>You can close this tab and go back to the app.</p></main></body></html>";
    EXPECT_EQ(kSignedInPage, page);
    EXPECT_EQ(signed_in_answer(),
              "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
              "Content-Length: " +
                  std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n" + page);
}

}  // namespace
}  // namespace marlowen
