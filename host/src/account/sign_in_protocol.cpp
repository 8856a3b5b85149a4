/*
 * Builds and reads the texts of one browser sign-in attempt. make_sign_in_secrets draws a random
 * verifier and app_state and hashes the verifier into the challenge, all as unpadded URL-safe
 * Base64, and sign_in_start_url puts challenge, app_state and the loopback redirect into the start
 * address. When the browser comes back, read_request_line gathers the first line, request_target
 * splits it into path and query, and decide_callback accepts it only on /auth with the attempt's
 * app_state, taking the code through query_value and decode_query_value. The answer builders then
 * produce the complete HTTP reply.
 */
#include "account/sign_in_protocol.hpp"

#include <array>

#include "account/services.hpp"
#include "base/clock.hpp"
#include "base/utf8.hpp"

namespace marlowen {
namespace {

// Indexed by a 6-bit value, 0 to 63.
constexpr std::string_view kBase64UrlAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
// Appended by decode_query_value in place of each ill-formed UTF-8 sequence.
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// 48 bytes make 16 full groups of three, so the verifier is 64 characters with no leftover.
constexpr std::size_t kVerifierBytes = 48;
// 16 bytes make five groups and one leftover byte: 20 + 2 = 22 characters.
constexpr std::size_t kAppStateBytes = 16;

// Either case is accepted; callers test for -1 before using the value.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// ASCII white space only; request_target splits the request line on these.
bool is_white_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Content-Length counts the body's bytes, so multi-byte UTF-8 in the page is counted correctly;
// "Connection: close" ends the exchange after this one answer.
std::string http_answer(std::string_view status, std::string_view body) {
    std::string answer = "HTTP/1.1 ";
    answer += status;
    answer += "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: ";
    answer += std::to_string(body.size());
    answer += "\r\nConnection: close\r\n\r\n";
    answer += body;
    return answer;
}

}  // namespace

const std::string_view kSignedInPage =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Marlowen</title>\n"
    "<style>body{margin:0;min-height:100vh;display:grid;place-items:center;"
    "font:16px/1.5 -apple-system,BlinkMacSystemFont,\"Segoe UI\",Roboto,sans-serif;"
    "background:#FAFBFE;color:#1D1E20}\n"
    "@media (prefers-color-scheme:dark){body{background:#090A0C;color:#F4F6F8}}"
    "main{text-align:center;padding:24px}h1{font-size:24px;margin:0 0 8px}"
    "p{margin:0;opacity:.7}</style></head>\n"
    "<body><main><h1>You\xE2\x80\x99re signed in to Marlowen.</h1>"
    "<p>You can close this tab and go back to the app.</p></main></body></html>";

std::string base64url(std::span<const std::uint8_t> bytes) {
    std::string text;
    // The exact unpadded length: 48 bytes reserve (192 + 2) / 3 = 64, 16 bytes reserve 22.
    text.reserve((bytes.size() * 4 + 2) / 3);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Three bytes give 24 bits, read out as four 6-bit indices from the top.
        const std::uint32_t group =
            (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6)
            text += kBase64UrlAlphabet[(group >> shift) & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // Missing bytes count as zero bits, so the last character's low bits are zero.
        std::uint32_t group = std::uint32_t{bytes[i]} << 16;
        if (rest == 2) group |= std::uint32_t{bytes[i + 1]} << 8;
        // One leftover byte gives two characters, two give three.
        for (std::size_t k = 0; k <= rest; ++k) {
            // With one byte, k = 0 and 1 use shifts 18 and 12; two bytes add k = 2 with shift 6. A
            // 32-byte digest gives 10 groups plus two bytes: 40 + 3 = 43 characters.
            text += kBase64UrlAlphabet[(group >> (18 - 6 * k)) & 63];
        }
    }
    return text;
}

std::optional<std::string> challenge_for(std::string_view verifier, Sha256& sha256) {
    // The hash is taken over the verifier's Base64 text, not its random bytes.
    const auto digest = sha256.digest(verifier);
    if (!digest) return std::nullopt;
    return base64url(*digest);
}

std::optional<SignInSecrets> make_sign_in_secrets(RandomSource& random, Sha256& sha256) {
    std::array<std::uint8_t, kVerifierBytes> verifier_bytes{};
    std::array<std::uint8_t, kAppStateBytes> state_bytes{};
    // Either failed fill abandons the attempt; no partial secrets are returned.
    if (!random.fill(verifier_bytes) || !random.fill(state_bytes)) return std::nullopt;
    SignInSecrets secrets;
    secrets.verifier = base64url(verifier_bytes);
    auto challenge = challenge_for(secrets.verifier, sha256);
    if (!challenge) return std::nullopt;
    secrets.challenge = std::move(*challenge);
    secrets.app_state = base64url(state_bytes);
    return secrets;
}

std::string redirect_address(std::uint16_t port) {
    return "http://127.0.0.1:" + std::to_string(port) + "/auth";
}

std::string sign_in_start_url(std::string_view base, std::uint16_t port,
                              const SignInSecrets& secrets) {
    // The redirect address holds no other character that needs escaping in a query.
    std::string redirect;
    for (const char c : redirect_address(port)) {
        if (c == ':') {
            redirect += "%3A";
        } else if (c == '/') {
            redirect += "%2F";
        } else {
            redirect += c;
        }
    }
    // The challenge and app_state are URL-safe Base64, which needs no escaping either.
    std::string url(base);
    url += "/api/auth/google/start?app=marlowen&platform=windows&return=";
    url += redirect;
    url += "&challenge=" + secrets.challenge;
    url += "&app_state=" + secrets.app_state;
    return url;
}

bool is_valid_utf8(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        // Stops at the first ill-formed sequence; an empty string counts as valid.
        const Utf8Step step = utf8_step(bytes, at);
        if (!step.valid) return false;
        at += step.length;
    }
    return true;
}

std::string decode_query_value(std::string_view value) {
    std::string bytes;
    bytes.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // A "%" not followed by two hex digits stays a literal character, so "%zz" is kept as
        // "%zz".
        if (c == '%' && i + 2 < value.size() && hex_digit(value[i + 1]) >= 0 &&
            hex_digit(value[i + 2]) >= 0) {
            // "%41" yields the byte 4 * 16 + 1 = 65.
            bytes += static_cast<char>(hex_digit(value[i + 1]) * 16 + hex_digit(value[i + 2]));
            i += 2;
        } else if (c == '+') {
            bytes += ' ';
        } else {
            bytes += c;
        }
    }
    std::string text;
    text.reserve(bytes.size());
    // Second pass over the decoded bytes: well-formed sequences are copied whole, others replaced.
    for (std::size_t at = 0; at < bytes.size();) {
        const Utf8Step step = utf8_step(bytes, at);
        if (step.valid) {
            text.append(bytes, at, step.length);
        } else {
            text += kReplacementCharacter;
        }
        at += step.length;
    }
    return text;
}

std::optional<std::string> query_value(std::string_view query, std::string_view name) {
    while (true) {
        // Pieces are tried in order and the first with the exact name wins, so "code=a&code=b"
        // gives "a". An empty query is one empty piece without "=", so nothing is found.
        const std::size_t end = query.find('&');
        const std::string_view piece = query.substr(0, end);
        const std::size_t equals = piece.find('=');
        // The name is compared undecoded, exactly as it appears in the query.
        if (equals != std::string_view::npos && piece.substr(0, equals) == name) {
            return decode_query_value(piece.substr(equals + 1));
        }
        if (end == std::string_view::npos) return std::nullopt;
        query.remove_prefix(end + 1);
    }
}

RequestTarget request_target(std::string_view request_line) {
    // An empty path follows, which decide_callback refuses.
    if (!is_valid_utf8(request_line)) return {};
    std::string_view rest = request_line;
    std::string_view target;
    // The first run takes the method, the second the target: "GET /auth?code=x HTTP/1.1" gives
    // "/auth?code=x". A line with fewer than two runs leaves the target empty.
    for (int run = 0; run < 2; ++run) {
        std::size_t start = 0;
        while (start < rest.size() && is_white_space(rest[start])) ++start;
        std::size_t end = start;
        while (end < rest.size() && !is_white_space(rest[end])) ++end;
        target = rest.substr(start, end - start);
        rest.remove_prefix(end);
    }
    // Only the first "?" splits; any later one stays in the query.
    const std::size_t question = target.find('?');
    if (question == std::string_view::npos) return {std::string(target), {}};
    return {std::string(target.substr(0, question)), std::string(target.substr(question + 1))};
}

std::string read_request_line(CallbackConnection& connection, Clock& clock, std::stop_token stop) {
    // Fixed once per connection, so a peer sending bytes slowly cannot push it back.
    const auto deadline = clock.steady_now() + kConnectionDeadline;
    std::string line;
    std::array<char, 8192> buffer{};
    while (line.size() < kMaxRequestLine && !stop.stop_requested()) {
        // Rounding up keeps a remainder below one millisecond from counting as zero and ending
        // early.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - clock.steady_now());
        if (left <= std::chrono::milliseconds(0)) break;
        // Room shrinks as the line grows, so the line never exceeds kMaxRequestLine.
        const std::size_t room = std::min(buffer.size(), kMaxRequestLine - line.size());
        // One byte at a time would be slow; reading ahead is harmless, since nothing after the
        // request line is ever looked at.
        const auto got =
            connection.read(std::span(buffer.data(), room), std::min(left, kConnectionPoll));
        if (!got) break;
        const std::string_view chunk(buffer.data(), *got);
        const std::size_t feed = chunk.find('\n');
        if (feed != std::string_view::npos) {
            // The line feed stays in the line; bytes after it in the chunk are dropped.
            line.append(chunk.substr(0, feed + 1));
            break;
        }
        line.append(chunk);
    }
    return line;
}

CallbackDecision decide_callback(const RequestTarget& target, std::string_view app_state) {
    // Exact match only: "/auth/" or "/AUTH" are refused.
    if (target.path != "/auth") return {};
    const auto state = query_value(target.query, "app_state");
    // The app_state is compared after decoding; a missing or different value refuses the request,
    // so only this attempt's browser return can hand over a code.
    if (!state || *state != app_state) return {};
    // Accepted even without a code; the code is then empty and the caller decides.
    return {true, query_value(target.query, "code")};
}

std::string signed_in_answer() { return http_answer("200 OK", kSignedInPage); }

std::string not_found_answer() { return http_answer("404 Not Found", "Not found"); }

}  // namespace marlowen
