#pragma once

// A stand-in for the account service: HTTPS on 127.0.0.1 with a certificate made at run time,
// which the test hands to the client as its only trust anchor.

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.hpp"

namespace marlowen::testing {

struct ServiceRequest {
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
    std::string body;
    int connection = 0;  // which connection it came on, counted from 1

    std::string header(std::string_view name) const;
};

struct ServiceAnswer {
    int status = 200;
    std::string body{};
    std::vector<std::pair<std::string, std::string>> headers{};
};

class FakeAccountService {
  public:
    using Handler = std::function<ServiceAnswer(const ServiceRequest&)>;

    explicit FakeAccountService(Handler handler);
    FakeAccountService(const FakeAccountService&) = delete;
    FakeAccountService& operator=(const FakeAccountService&) = delete;
    ~FakeAccountService();

    // "https://127.0.0.1:<port>"
    std::string base() const;
    // The service's certificate in PEM, its own issuer.
    std::filesystem::path certificate_file() const { return m_dir.path() / "service.pem"; }
    std::vector<ServiceRequest> requests() const;

    // The certificate's PEM, to trust it beside another's.
    std::string certificate_pem() const;

    // From now on, read each request and never answer it (until the service is destroyed).
    void go_silent() { m_silent = true; }

  private:
    void serve();
    void serve_connection(int fd, int number);

    TempDir m_dir;
    Handler m_handler;
    void* m_tls = nullptr;  // SSL_CTX
    int m_listener = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_silent{false};
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_mutex;
    std::vector<ServiceRequest> m_requests;
    std::thread m_thread;
};

}  // namespace marlowen::testing
