#pragma once

// Fakes of the account work's facilities: a scripted account service, a scripted browser on
// the loopback listener, counting random bytes and a clock that moves only when slept on.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "account/services.hpp"
#include "app/account_work.hpp"

namespace marlowen::testing {

inline constexpr std::string_view kServiceBase = "https://account.test";

// Answers each "METHOD /path" from a table; a route without an answer fails as no connection.
class FakeHttpClient final : public HttpClient {
  public:
    struct Route {
        std::expected<HttpResponse, std::string> answer;
        // Runs before the answer is given, as if during the network wait.
        std::function<void()> during{};
    };

    void route(std::string method_and_path, std::expected<HttpResponse, std::string> answer,
               std::function<void()> during = {});
    std::vector<HttpRequest> requests() const;
    // The requests' "METHOD /path" in order.
    std::vector<std::string> calls() const;

    std::expected<HttpResponse, std::string> send(const HttpRequest& request,
                                                  std::stop_token stop) override;

  private:
    mutable std::mutex m_mutex;
    std::map<std::string, Route, std::less<>> m_routes;
    std::vector<HttpRequest> m_requests;
};

// Bytes 0, 1, 2, ... counting on across calls.
class CountingRandom final : public RandomSource {
  public:
    bool fill(std::span<std::uint8_t> out) override;
    bool fails = false;

  private:
    std::uint8_t m_next = 0;
};

// Not a hash: the first 32 bytes of the input, zero-padded, so that tests can see what went in.
class EchoSha256 final : public Sha256 {
  public:
    std::optional<std::array<std::uint8_t, 32>> digest(std::string_view bytes) override;
};

// Time passes only by sleeping.
class SleepyClock final : public Clock {
  public:
    std::chrono::system_clock::time_point now() override;
    std::chrono::steady_clock::time_point steady_now() override;
    bool sleep_for(std::chrono::milliseconds duration, std::stop_token stop) override;
    std::chrono::milliseconds slept() const;

  private:
    mutable std::mutex m_mutex;
    std::chrono::milliseconds m_slept{0};
};

// A browser connection: the bytes it sends, or nothing for one that stays silent. A trickling
// connection sends one byte after each `every`.
struct ScriptedRequest {
    std::optional<std::string> bytes;
    std::chrono::milliseconds every{0};
    std::string answer{};  // what the listener wrote back
    int reads = 0;
};

// The listener's side of the fake loopback. Connections are queued by the fake browser; each
// accept takes the next, and records the answer written to it. Waiting for bytes passes the
// clock's time.
class FakeLoopback final : public Loopback {
  public:
    static constexpr std::uint16_t kPort = 53682;

    explicit FakeLoopback(std::shared_ptr<SleepyClock> clock) : m_clock(std::move(clock)) {}

    std::expected<std::unique_ptr<CallbackListener>, std::string> listen() override;

    void send(std::optional<std::string> bytes, std::chrono::milliseconds every = {});
    // Every connection made so far, with its answer.
    std::vector<ScriptedRequest> served() const;
    int accepts() const;

    std::optional<std::string> listen_error;
    std::optional<std::string> non_blocking_error;
    bool listener_open() const;

  private:
    friend class FakeListener;
    friend class FakeConnection;
    std::shared_ptr<SleepyClock> m_clock;
    mutable std::mutex m_mutex;
    std::deque<std::size_t> m_waiting;  // indexes into m_requests
    std::vector<ScriptedRequest> m_requests;
    int m_accepts = 0;
    bool m_open = false;
};

// The default browser: opening the start URL runs `visit` with the URL and the loopback.
struct FakeBrowser {
    std::vector<std::string> opened;
    std::optional<std::string> open_error;
    std::function<void(const std::string& url)> visit;

    UrlOpener opener();
};

// The query member of a URL, undecoded.
std::string url_parameter(std::string_view url, std::string_view name);

// Everything the account bodies need, faked, with the bodies made from them.
struct FakeAccountSystem {
    std::shared_ptr<FakeHttpClient> http = std::make_shared<FakeHttpClient>();
    std::shared_ptr<CountingRandom> random = std::make_shared<CountingRandom>();
    std::shared_ptr<EchoSha256> sha256 = std::make_shared<EchoSha256>();
    std::shared_ptr<SleepyClock> clock = std::make_shared<SleepyClock>();
    std::shared_ptr<FakeLoopback> loopback = std::make_shared<FakeLoopback>(clock);
    std::shared_ptr<FakeBrowser> browser = std::make_shared<FakeBrowser>();

    AccountWork bodies();
};

}  // namespace marlowen::testing
