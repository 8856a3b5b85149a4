/*
 * Implements the fakes that stand in for the account work's facilities in tests: a routed HTTP
 * table, counting random bytes, an echoing digest, a clock that moves only when slept on, and a
 * loopback whose connections replay scripted browser bytes. FakeLoopback holds the scripted
 * requests. Its listener hands out queued indexes on accept, and each FakeConnection reads and
 * writes its entry under the loopback's mutex, advancing the shared SleepyClock by the time each
 * read would have waited. FakeAccountSystem::bodies wires the six fakes into one set of
 * facilities.
 */
#include "support/account_fakes.hpp"

#include <algorithm>
#include <cstring>

namespace marlowen::testing {

// ---- FakeHttpClient ----

void FakeHttpClient::route(std::string method_and_path,
                           std::expected<HttpResponse, std::string> answer,
                           std::function<void()> during) {
    // Routes are keyed by method, a space and the path after kServiceBase; a second route for the
    // same key replaces the first.
    std::lock_guard lock(m_mutex);
    m_routes.insert_or_assign(std::move(method_and_path),
                              Route{std::move(answer), std::move(during)});
}

// Returns a copy taken under the lock, so a test can read it while another thread is still
// sending.
std::vector<HttpRequest> FakeHttpClient::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::vector<std::string> FakeHttpClient::calls() const {
    std::vector<std::string> calls;
    for (const HttpRequest& request : requests()) {
        std::string_view url = request.url;
        if (url.starts_with(kServiceBase)) url.remove_prefix(kServiceBase.size());
        calls.push_back(request.method + " " + std::string(url));
    }
    return calls;
}

std::expected<HttpResponse, std::string> FakeHttpClient::send(const HttpRequest& request,
                                                              std::stop_token) {
    // The default for unrouted requests is an error, as if the server could not be reached.
    Route route{std::unexpected(std::string("Could not connect to server"))};
    {
        std::lock_guard lock(m_mutex);
        // Recorded before the lookup, so unrouted requests still show in requests() and calls().
        m_requests.push_back(request);
        std::string_view url = request.url;
        if (url.starts_with(kServiceBase)) url.remove_prefix(kServiceBase.size());
        const auto it = m_routes.find(request.method + " " + std::string(url));
        // The route is copied out so that the lock can be released before `during` runs and the
        // answer is returned.
        if (it != m_routes.end()) route = it->second;
    }
    // Runs outside the lock, so the hook can call route() or requests() without deadlocking on the
    // std::mutex.
    if (route.during) route.during();
    return route.answer;
}

// ---- random, hash, time ----

bool CountingRandom::fill(std::span<std::uint8_t> out) {
    if (fails) return false;
    // m_next is a byte, so the count wraps from 255 to 0. Two calls asking for three and then two
    // bytes give 0, 1, 2 and then 3, 4.
    for (auto& byte : out) byte = m_next++;
    return true;
}

std::optional<std::array<std::uint8_t, 32>> EchoSha256::digest(std::string_view bytes) {
    std::array<std::uint8_t, 32> digest{};
    // Copies at most 32 bytes; a 5-byte input gives those 5 bytes followed by 27 zeros.
    std::memcpy(digest.data(), bytes.data(), std::min(bytes.size(), digest.size()));
    return digest;
}

std::chrono::system_clock::time_point SleepyClock::now() {
    std::lock_guard lock(m_mutex);
    // Both clocks read the total slept time as time since their epoch, so they start at the epoch
    // and move together.
    return std::chrono::system_clock::time_point(m_slept);
}

std::chrono::steady_clock::time_point SleepyClock::steady_now() {
    std::lock_guard lock(m_mutex);
    return std::chrono::steady_clock::time_point(m_slept);
}

bool SleepyClock::sleep_for(std::chrono::milliseconds duration, std::stop_token stop) {
    std::lock_guard lock(m_mutex);
    // Never blocks. The duration is added even when a stop is already requested; only the return
    // value reports the stop.
    m_slept += duration;
    return !stop.stop_requested();
}

std::chrono::milliseconds SleepyClock::slept() const {
    std::lock_guard lock(m_mutex);
    return m_slept;
}

// ---- FakeLoopback ----

class FakeConnection final : public CallbackConnection {
  public:
    FakeConnection(FakeLoopback& loopback, std::size_t index)
        : m_loopback(loopback), m_index(index) {}

    std::optional<std::size_t> read(std::span<char> buffer,
                                    std::chrono::milliseconds wait) override {
        // The simulated time this read spends waiting. It is slept on the clock after the loopback
        // lock is released, so the two mutexes are never held together; reads that deliver data
        // immediately pass 0.
        std::chrono::milliseconds passed{0};
        std::optional<std::size_t> result;
        {
            std::lock_guard lock(m_loopback.m_mutex);
            ScriptedRequest& request = m_loopback.m_requests[m_index];
            ++request.reads;
            // With no bytes scripted the connection stays silent: each read consumes the whole
            // wait and returns 0.
            if (!request.bytes) {
                passed = wait;  // silent
                result = 0;
            } else if (m_offset == request.bytes->size()) {
                result = std::nullopt;  // the browser closed its end
            } else if (request.every == std::chrono::milliseconds(0)) {
                // With no trickle, the read copies as much of the remaining script as the buffer
                // takes, so a long script may need several reads.
                const std::size_t n = std::min(buffer.size(), request.bytes->size() - m_offset);
                std::memcpy(buffer.data(), request.bytes->data() + m_offset, n);
                m_offset += n;
                result = n;
            } else if (m_waited + wait < request.every) {
                // The trickled byte is not yet due, so the wait accumulates. With every at 100 ms
                // and reads of 30 ms, three reads return 0 with 30, 60 and 90 ms waited; the
                // fourth passes only the 10 ms still owed and returns one byte.
                m_waited += wait;
                passed = wait;
                result = 0;
            } else {
                // Only the rest of the interval passes, and the counter restarts for the next
                // byte.
                passed = request.every - m_waited;
                m_waited = {};
                buffer[0] = (*request.bytes)[m_offset++];
                result = 1;
            }
        }
        m_loopback.m_clock->sleep_for(passed, {});
        return result;
    }

    bool write_all(std::string_view bytes) override {
        std::lock_guard lock(m_loopback.m_mutex);
        // Each write is appended, so answer holds the whole reply in write order.
        m_loopback.m_requests[m_index].answer += bytes;
        return true;
    }

  private:
    FakeLoopback& m_loopback;
    std::size_t m_index;
    std::size_t m_offset = 0;
    std::chrono::milliseconds m_waited{0};  // towards the next trickled byte
};

class FakeListener final : public CallbackListener {
  public:
    explicit FakeListener(FakeLoopback& loopback) : m_loopback(loopback) {}
    ~FakeListener() override {
        std::lock_guard lock(m_loopback.m_mutex);
        // Dropping the listener marks the loopback closed, which listener_open() reports.
        m_loopback.m_open = false;
    }

    std::uint16_t port() const override { return FakeLoopback::kPort; }

    std::expected<void, std::string> make_non_blocking() override {
        if (m_loopback.non_blocking_error) return std::unexpected(*m_loopback.non_blocking_error);
        return {};
    }

    std::unique_ptr<CallbackConnection> accept() override {
        std::lock_guard lock(m_loopback.m_mutex);
        // Every call counts, including those that find no queued connection and return null.
        ++m_loopback.m_accepts;
        if (m_loopback.m_waiting.empty()) return nullptr;
        // Connections are taken in the order send() queued them.
        const std::size_t index = m_loopback.m_waiting.front();
        m_loopback.m_waiting.pop_front();
        return std::make_unique<FakeConnection>(m_loopback, index);
    }

  private:
    FakeLoopback& m_loopback;
};

std::expected<std::unique_ptr<CallbackListener>, std::string> FakeLoopback::listen() {
    // The scripted error is returned before any state changes, so listener_open() stays as it was.
    if (listen_error) return std::unexpected(*listen_error);
    std::lock_guard lock(m_mutex);
    m_open = true;
    return std::make_unique<FakeListener>(*this);
}

void FakeLoopback::send(std::optional<std::string> bytes, std::chrono::milliseconds every) {
    std::lock_guard lock(m_mutex);
    m_requests.push_back({std::move(bytes), every});
    // The new request's index joins the accept queue.
    m_waiting.push_back(m_requests.size() - 1);
}

std::vector<ScriptedRequest> FakeLoopback::served() const {
    std::lock_guard lock(m_mutex);
    std::vector<ScriptedRequest> served;
    for (std::size_t i = 0; i < m_requests.size(); ++i) {
        // Served means accepted: an index still in the queue was never taken by accept().
        if (std::ranges::find(m_waiting, i) == m_waiting.end()) served.push_back(m_requests[i]);
    }
    return served;
}

int FakeLoopback::accepts() const {
    std::lock_guard lock(m_mutex);
    return m_accepts;
}

bool FakeLoopback::listener_open() const {
    std::lock_guard lock(m_mutex);
    return m_open;
}

// ---- browser and bodies ----

UrlOpener FakeBrowser::opener() {
    // The lambda keeps a raw pointer to this browser, so the FakeBrowser must outlive the returned
    // opener.
    return [this](std::string_view url) -> std::expected<void, std::string> {
        // The URL is recorded even when opening fails; `visit` runs only on success.
        opened.emplace_back(url);
        if (open_error) return std::unexpected(*open_error);
        if (visit) visit(std::string(url));
        return {};
    };
}

std::string url_parameter(std::string_view url, std::string_view name) {
    const std::string key = std::string(name) + "=";
    // Scans the query members, first from the '?' and then from each '&'. A member matches only if
    // it begins with "name=", so a longer name that ends in name does not match.
    for (std::size_t at = url.find('?'); at != std::string_view::npos; at = url.find('&', at)) {
        ++at;
        if (url.substr(at).starts_with(key)) {
            const auto value = url.substr(at + key.size());
            // The value runs to the next '&' or to the end. For "/cb?code=abc&state=s" and the
            // name state, the first member fails, the second matches and gives "s"; an absent name
            // gives an empty string, the same as an empty value.
            return std::string(value.substr(0, value.find('&')));
        }
    }
    return {};
}

AccountWork FakeAccountSystem::bodies() {
    AccountFacilities facilities;
    // Every facility shares the fakes' pointers, so tests script and inspect the same objects that
    // the bodies use.
    facilities.base_url = std::string(kServiceBase);
    facilities.http = http;
    facilities.random = random;
    facilities.sha256 = sha256;
    facilities.loopback = loopback;
    facilities.clock = clock;
    facilities.open_url = browser->opener();
    return make_account_work(std::move(facilities));
}

}  // namespace marlowen::testing
