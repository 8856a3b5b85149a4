#pragma once

#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "account/http_rules.hpp"
#include "account/services.hpp"

namespace marlowen {

struct CurlOptions {
    // Every request ends within these, so that no request holds a synchronisation (and the
    // account lock with it) for long.
    std::chrono::milliseconds connect_timeout{kHttpConnectTimeout};
    std::chrono::milliseconds total_timeout{kHttpTotalTimeout};
    // Trust anchors (PEM) in place of the system's trust store; for tests.
    std::optional<std::filesystem::path> ca_file{};
};

// HTTPS only, with the peer's certificate and name verified; redirects are followed, up to 10,
// to HTTPS only, with the bearer token kept to its origin and a request body never sent on to
// another. Answers over 1 MiB are refused. Safe to use from several threads at once: each
// request has its own handle, and the handles share DNS answers and TLS sessions, never
// connections.
class CurlHttpClient final : public HttpClient {
  public:
    explicit CurlHttpClient(CurlOptions options = {});
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;
    ~CurlHttpClient() override;

    std::expected<HttpResponse, std::string> send(const HttpRequest& request,
                                                  std::stop_token stop) override;

  private:
    std::expected<HttpHopAnswer, std::string> once(const HttpHop& hop,
                                                   const std::optional<std::string>& bearer_token,
                                                   std::chrono::steady_clock::time_point deadline,
                                                   std::stop_token stop);

    static void lock_shared(void* handle, int data, int access, void* self);
    static void unlock_shared(void* handle, int data, void* self);

    CurlOptions m_options;
    void* m_share = nullptr;  // CURLSH, kept out of this header
    std::array<std::mutex, 8> m_share_locks;
};

// libcurl's reading of an address: where a transfer to it connects.
std::optional<UrlTarget> crack_with_curl(const std::string& url);

}  // namespace marlowen
