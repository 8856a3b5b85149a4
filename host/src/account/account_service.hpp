#pragma once

// The account service's endpoints, as the sign-in and the synchronisation speak to them.

#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "base/json.hpp"

namespace marlowen {

class HttpClient;

inline constexpr std::string_view kSignInFailed = "Sign-in failed \xE2\x80\x94 please try again.";
inline constexpr std::string_view kSignInTimedOut =
    "Sign-in timed out \xE2\x80\x94 please try again.";
inline constexpr std::string_view kSignInCancelled = "Sign-in was cancelled.";
// Never the parser's own description: it quotes the answer's bytes, which may hold a token, and
// the popup shows this text.
inline constexpr std::string_view kReadJsonFailed =
    "Failed to read JSON: the account service sent a malformed answer.";

// What a token exchange gives: the access token, and the user's name and e-mail address for
// display (empty when the service sent no text for them).
struct SignedInUser {
    std::string token;
    std::string name;
    std::string email;
};

enum class FetchFailure {
    Unauthorised,  // status 401: the token was revoked
    Failed,        // no answer, or any other status of 400 or above
};

class AccountService {
  public:
    // `base` is an HTTPS origin without a final "/".
    AccountService(HttpClient& http, std::string base) : m_http(http), m_base(std::move(base)) {}

    const std::string& base() const { return m_base; }

    // The sign-in's failure text (see the constants above) when no token came back.
    std::expected<SignedInUser, std::string> exchange_code(std::string_view code,
                                                           std::string_view verifier,
                                                           std::stop_token stop);

    // The settings stored with the account: null when the service holds none, or when its
    // answer cannot be read.
    std::expected<Json, FetchFailure> fetch_settings(std::string_view token, std::stop_token stop);

    // Stores the local settings and gives back what the service now holds (null when its answer
    // has none); `local` itself when the answer cannot be read. Nothing on a failure.
    std::optional<Json> put_settings(std::string_view token, const Json& local,
                                     std::stop_token stop);

    // Tells the service the token is no longer wanted; the answer does not matter.
    void logout(std::string_view token, std::stop_token stop);

  private:
    std::string url(std::string_view path) const { return m_base + std::string(path); }

    HttpClient& m_http;
    std::string m_base;
};

}  // namespace marlowen
