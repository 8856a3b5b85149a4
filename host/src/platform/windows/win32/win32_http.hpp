#pragma once

#include <chrono>
#include <memory>

#include "account/http_rules.hpp"
#include "account/services.hpp"

namespace marlowen {

struct WinHttpOptions {
    // Every request ends within these, so that no request holds a synchronisation (and the
    // account lock with it) for long.
    std::chrono::milliseconds connect_timeout{kHttpConnectTimeout};
    std::chrono::milliseconds total_timeout{kHttpTotalTimeout};
};

// HTTPS only, with the system's certificate verification, which is never relaxed. Redirects are
// followed, up to 10, to HTTPS only; the bearer token goes only to the origin it was meant for,
// and a request body never goes on to another. Answers over 1 MiB are refused.
// Safe to use from several threads at once: one session, in which connections are reused, and a
// request handle per request.
class Win32HttpClient final : public HttpClient {
  public:
    explicit Win32HttpClient(WinHttpOptions options = {});
    Win32HttpClient(const Win32HttpClient&) = delete;
    Win32HttpClient& operator=(const Win32HttpClient&) = delete;
    ~Win32HttpClient() override = default;

    std::expected<HttpResponse, std::string> send(const HttpRequest& request,
                                                  std::stop_token stop) override;

  private:
    WinHttpOptions m_options;
    std::shared_ptr<void> m_session;  // HINTERNET, kept out of this header
    std::string m_session_error;
};

// WinHttpCrackUrl's reading of an address: where a request to it connects.
std::optional<UrlTarget> crack_with_winhttp(const std::string& url);

}  // namespace marlowen
