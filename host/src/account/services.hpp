#pragma once

// The facilities the account work needs from the system, kept small so that the rules of the
// sign-in and the synchronisation stay in the core and are tested against fakes.

#include <array>
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>

namespace marlowen {

struct HttpRequest {
    std::string method;  // "GET", "PUT" or "POST"
    std::string url;
    // Sent as "Authorization: Bearer <token>"; never logged or shown.
    std::optional<std::string> bearer_token{};
    // Sent with the content type "application/json".
    std::optional<std::string> json_body{};
};

struct HttpResponse {
    long status = 0;
    std::string body;
};

// Every request to the account service: connected within the first, answered whole within the
// second, or given up.
inline constexpr std::chrono::seconds kHttpConnectTimeout{15};
inline constexpr std::chrono::seconds kHttpTotalTimeout{60};

// Shared by every thread that talks to the account service.
class HttpClient {
  public:
    virtual ~HttpClient() = default;
    // The answer, whatever its status; the client's error text when no complete answer came
    // back (no connection, a certificate refused, a time-out, or a stop requested).
    virtual std::expected<HttpResponse, std::string> send(const HttpRequest& request,
                                                          std::stop_token stop) = 0;
};

// Cryptographically strong random bytes.
class RandomSource {
  public:
    virtual ~RandomSource() = default;
    // False when the system's source failed; the buffer must then not be used.
    virtual bool fill(std::span<std::uint8_t> out) = 0;
};

class Sha256 {
  public:
    virtual ~Sha256() = default;
    // Nothing when the library failed.
    virtual std::optional<std::array<std::uint8_t, 32>> digest(std::string_view bytes) = 0;
};

// One connection accepted on the sign-in listener.
class CallbackConnection {
  public:
    virtual ~CallbackConnection() = default;
    // Waits at most `wait` for bytes: the number read, 0 when none came within the wait, nothing
    // at the end of the stream or on an error.
    virtual std::optional<std::size_t> read(std::span<char> buffer,
                                            std::chrono::milliseconds wait) = 0;
    virtual bool write_all(std::string_view bytes) = 0;
};

// The one-shot listener on the loopback interface; closed when destroyed.
class CallbackListener {
  public:
    virtual ~CallbackListener() = default;
    virtual std::uint16_t port() const = 0;
    virtual std::expected<void, std::string> make_non_blocking() = 0;
    // A waiting connection; nothing when no connection waits or accepting failed.
    virtual std::unique_ptr<CallbackConnection> accept() = 0;
};

class Loopback {
  public:
    virtual ~Loopback() = default;
    // A listener bound to 127.0.0.1 on a port the system picks, with its port read back; or the
    // system's error text.
    virtual std::expected<std::unique_ptr<CallbackListener>, std::string> listen() = 0;
};

}  // namespace marlowen
