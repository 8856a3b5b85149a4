#pragma once

#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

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

// HTTPS only, with the peer's certificate and name verified; redirects are followed, to HTTPS
// only. Safe to use from several threads at once: each request has its own handle, and the
// handles share connections, DNS answers and TLS sessions.
class CurlHttpClient final : public HttpClient {
  public:
    explicit CurlHttpClient(CurlOptions options = {});
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;
    ~CurlHttpClient() override;

    std::expected<HttpResponse, std::string> send(const HttpRequest& request,
                                                  std::stop_token stop) override;

  private:
    static void lock_shared(void* handle, int data, int access, void* self);
    static void unlock_shared(void* handle, int data, void* self);

    CurlOptions m_options;
    void* m_share = nullptr;  // CURLSH, kept out of this header
    std::array<std::mutex, 8> m_share_locks;
};

}  // namespace marlowen
