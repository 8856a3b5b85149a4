#pragma once

// The texts of the browser sign-in: the proof-key secrets, the start address, and what the
// loopback listener reads from the browser and answers it.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>

namespace marlowen {

class RandomSource;
class Sha256;

// URL-safe Base64 (RFC 4648 section 5) without padding.
std::string base64url(std::span<const std::uint8_t> bytes);

// One attempt's secrets: a 64-character verifier from 48 random bytes, its 43-character S256
// challenge, and a 22-character app_state from 16 random bytes.
struct SignInSecrets {
    std::string verifier;
    std::string challenge;
    std::string app_state;
};

// Nothing when the hash failed.
std::optional<std::string> challenge_for(std::string_view verifier, Sha256& sha256);
// Nothing when the random source or the hash failed.
std::optional<SignInSecrets> make_sign_in_secrets(RandomSource& random, Sha256& sha256);

// "http://127.0.0.1:<port>/auth".
std::string redirect_address(std::uint16_t port);

// The account service's start page, which the browser opens.
std::string sign_in_start_url(std::string_view base, std::uint16_t port,
                              const SignInSecrets& secrets);

// True when every byte sequence is well-formed UTF-8.
bool is_valid_utf8(std::string_view bytes);

// "%XX" (either case) becomes that byte and "+" a space; the bytes are then read as UTF-8, each
// ill-formed sequence becoming U+FFFD.
std::string decode_query_value(std::string_view value);

// The decoded value of the first "name=value" piece of the query with exactly this name; pieces
// without "=" are skipped.
std::optional<std::string> query_value(std::string_view query, std::string_view name);

struct RequestTarget {
    std::string path;
    std::string query;
};

// The second run of non-white-space characters on the request line, split at its first "?".
// A line that is not valid UTF-8 counts as empty.
RequestTarget request_target(std::string_view request_line);

// The request line is read up to and including the first line feed. A browser's request line
// is far shorter; this bounds what a misbehaving local peer can make the listener hold.
inline constexpr std::size_t kMaxRequestLine = 64 * 1024;

// A browser sends its request line at once. Whatever else a connection does, it is given up
// this long after it was accepted, so that a local peer trickling bytes cannot hold the
// single-threaded listener, and the sign-in past its own deadline.
inline constexpr std::chrono::seconds kConnectionDeadline{5};
// The longest single wait for bytes, after which a stop request is looked at again.
inline constexpr std::chrono::milliseconds kConnectionPoll{100};

class CallbackConnection;
class Clock;
// Reads through an 8 KiB buffer until the line is complete, the stream ends, a read fails, the
// connection's deadline passes or a stop is requested; keeps what came.
std::string read_request_line(CallbackConnection& connection, Clock& clock, std::stop_token stop);

// What the listener makes of one request, given the attempt's app_state.
struct CallbackDecision {
    bool accepted = false;            // the right app_state on /auth
    std::optional<std::string> code;  // present only when accepted
};
CallbackDecision decide_callback(const RequestTarget& target, std::string_view app_state);

// The full HTTP answers, headers and body.
std::string signed_in_answer();
std::string not_found_answer();

// The page the browser shows once the callback was accepted.
extern const std::string_view kSignedInPage;

}  // namespace marlowen
