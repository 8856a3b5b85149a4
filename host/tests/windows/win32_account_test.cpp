// The account work's Windows facilities for real, under whatever runs the program: BCrypt, the
// Winsock listener on 127.0.0.1 answering a client socket, and what WinHTTP does without a
// service to talk to.

#include <winsock2.h>
// After winsock2.h, which must come before windows.h.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <future>
#include <thread>

#include "account/account_service.hpp"
#include "account/sign_in_protocol.hpp"
#include "base/clock.hpp"
#include "platform/windows/win32/win32_account_work.hpp"
#include "platform/windows/win32/win32_crypto.hpp"
#include "platform/windows/win32/win32_http.hpp"
#include "platform/windows/win32/win32_loopback.hpp"
#include "support/account_fakes.hpp"
#include "support/core_fixture.hpp"
#include "support/hostile_redirects.hpp"

namespace marlowen {
namespace {

using namespace std::chrono_literals;

// A client socket connected to 127.0.0.1 on this port; INVALID_SOCKET when nothing listens.
// Winsock is started by the listener that every test makes first.
SOCKET connect_loopback(std::uint16_t port) {
    const SOCKET client = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        return client;
    }
    ::closesocket(client);
    return INVALID_SOCKET;
}

void send_all(SOCKET client, std::string_view bytes) {
    ASSERT_EQ(::send(client, bytes.data(), static_cast<int>(bytes.size()), 0),
              static_cast<int>(bytes.size()));
}

std::string read_all(SOCKET client) {
    std::string bytes;
    char buffer[4096];
    for (int got; (got = ::recv(client, buffer, sizeof buffer, 0)) > 0;) {
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
}

// One request and its whole answer, as a browser makes it.
std::string browse(std::uint16_t port, std::string_view request) {
    const SOCKET client = connect_loopback(port);
    if (client == INVALID_SOCKET) return "(no connection)";
    ::send(client, request.data(), static_cast<int>(request.size()), 0);
    std::string answer = read_all(client);
    ::closesocket(client);
    return answer;
}

std::unique_ptr<CallbackListener> open_listener() {
    Win32Loopback loopback;
    auto listener = loopback.listen();
    EXPECT_TRUE(listener) << listener.error();
    return listener ? std::move(*listener) : nullptr;
}

// A port on 127.0.0.1 on which nothing listens any more.
std::uint16_t closed_port() {
    auto listener = open_listener();
    return listener ? listener->port() : 0;
}

TEST(Win32Crypto, Sha256OfKnownTextsAndTheChallengeOfRfc7636AppendixB) {
    Win32Sha256 sha256;
    EXPECT_EQ(challenge_for("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk", sha256),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    // Nothing to hash: the digest of the empty text still comes out.
    const auto empty = sha256.digest("");
    ASSERT_TRUE(empty);
    EXPECT_EQ(base64url(*empty), "47DEQpj8HBSa-_TImW-5JCeuQeRkm5NMpJWZG3hSuFU");
}

TEST(Win32Crypto, EachRandomSourceFillsExactlyTheSpanWithFreshBytes) {
    const std::pair<const char*, bool (*)(std::span<std::uint8_t>)> sources[] = {
        {"preferred", &Win32Random::fill_preferred},
        {"legacy", &Win32Random::fill_legacy},
        {"either", [](std::span<std::uint8_t> out) { return Win32Random().fill(out); }},
    };
    for (const auto& [name, fill] : sources) {
        SCOPED_TRACE(name);
        std::array<std::uint8_t, 64> first{};
        std::array<std::uint8_t, 64> second{};
        first.fill(0xA5);
        second.fill(0xA5);
        ASSERT_TRUE(fill(std::span(first).subspan(8, 48)));
        ASSERT_TRUE(fill(std::span(second).subspan(8, 48)));
        EXPECT_TRUE(fill({}));
        for (std::size_t i : {0u, 7u, 56u, 63u}) {
            EXPECT_EQ(first[i], 0xA5) << i;
            EXPECT_EQ(second[i], 0xA5) << i;
        }
        EXPECT_NE(first, second);
    }

    Win32Random random;
    Win32Sha256 sha256;
    const auto secrets = make_sign_in_secrets(random, sha256);
    ASSERT_TRUE(secrets);
    EXPECT_EQ(secrets->verifier.size(), 64u);
    EXPECT_EQ(secrets->challenge, challenge_for(secrets->verifier, sha256));
    EXPECT_EQ(secrets->app_state.size(), 22u);
}

TEST(Win32Loopback, ServesOneRequestLineOn127001) {
    SystemClock clock;
    auto listener = open_listener();
    ASSERT_TRUE(listener);
    const std::uint16_t port = listener->port();
    EXPECT_NE(port, 0);
    ASSERT_TRUE(listener->make_non_blocking());
    // Nothing waits: accept returns at once.
    EXPECT_EQ(listener->accept(), nullptr);

    const SOCKET client = connect_loopback(port);
    ASSERT_NE(client, INVALID_SOCKET);
    send_all(client, "GET /auth?code=C&app_state=S HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    std::unique_ptr<CallbackConnection> connection;
    for (int i = 0; i < 200 && !connection; ++i) {
        connection = listener->accept();
        if (!connection) std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(connection);
    EXPECT_EQ(read_request_line(*connection, clock, {}),
              "GET /auth?code=C&app_state=S HTTP/1.1\r\n");
    ASSERT_TRUE(connection->write_all(not_found_answer()));
    connection.reset();
    EXPECT_EQ(read_all(client), not_found_answer());
    ::closesocket(client);

    // A connection that stays silent is given up at its deadline.
    const SOCKET silent = connect_loopback(port);
    ASSERT_NE(silent, INVALID_SOCKET);
    for (int i = 0; i < 200 && !connection; ++i) {
        connection = listener->accept();
        if (!connection) std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(connection);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(read_request_line(*connection, clock, {}), "");
    EXPECT_GE(std::chrono::steady_clock::now() - started, kConnectionDeadline);
    ::closesocket(silent);
    connection.reset();

    // Closed with the listener: nothing answers on the port any more.
    listener.reset();
    EXPECT_EQ(connect_loopback(port), INVALID_SOCKET);
}

TEST(Win32Http, RefusesWhatItMustNotSendBeforeConnecting) {
    auto listener = open_listener();
    ASSERT_TRUE(listener);
    ASSERT_TRUE(listener->make_non_blocking());
    const std::string local = "127.0.0.1:" + std::to_string(listener->port());
    const HttpRequest refused[] = {
        {"GET", "http://" + local + "/api/apps/marlowen/settings", std::string("tok")},
        {"GET", "ftp://" + local + "/api/apps/marlowen/settings", std::string("tok")},
        {"GET", "not an address", std::string("tok")},
        {"DELETE", "https://" + local + "/api/apps/marlowen/settings", std::string("tok")},
        {"GET", "https://" + local + "/api/apps/marlowen/settings",
         std::string("tok\r\nX-Extra: 1")},
    };
    Win32HttpClient client;
    for (const HttpRequest& request : refused) {
        SCOPED_TRACE(request.method + " " + request.url);
        const auto answer = client.send(request, {});
        ASSERT_FALSE(answer);
        EXPECT_FALSE(answer.error().empty());
    }
    EXPECT_EQ(listener->accept(), nullptr);
}

TEST(Win32Http, AClosedPortIsReportedAsAnErrorText) {
    const std::uint16_t port = closed_port();
    ASSERT_NE(port, 0);
    Win32HttpClient client(WinHttpOptions{5s, 10s});
    const auto answer =
        client.send({"POST", "https://127.0.0.1:" + std::to_string(port) + "/api/apps/token",
                     std::nullopt, std::string(R"({"code":"c","verifier":"v"})")},
                    {});
    // Everything up to the connection was accepted: it is the connection that failed.
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "the connection to the server failed");
}

// Through tests/windows/with-untrusted-service, which starts a service that would answer anything
// but whose certificate nobody trusts.
TEST(Win32Http, AServiceWhoseCertificateNobodyTrustsGetsNoRequest) {
    const char* service = std::getenv("MARLOWEN_UNTRUSTED_SERVICE");
    const char* status_port = std::getenv("MARLOWEN_UNTRUSTED_STATUS");
    if (service == nullptr || status_port == nullptr) {
        GTEST_SKIP() << "needs the service of tests/windows/with-untrusted-service";
    }
    // Starts Winsock for the plain request below.
    ASSERT_TRUE(open_listener());
    Win32HttpClient client(WinHttpOptions{5s, 10s});
    const auto answer = client.send(
        {"GET", std::string(service) + "/api/apps/marlowen/settings", std::string("tok")}, {});
    EXPECT_FALSE(answer) << answer->status << " " << answer->body;
    // The client did reach the service, and it was the certificate that stopped the request.
    const std::string seen = browse(static_cast<std::uint16_t>(std::stoi(status_port)),
                                    "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_TRUE(seen.ends_with("connections=1 requests=0")) << seen;
}

// A peer that takes the connection and never says a word, not even its half of the handshake.
TEST(Win32Http, AStopOrTheDeadlineEndsARequestThatGetsNoAnswer) {
    auto listener = open_listener();
    ASSERT_TRUE(listener);
    const std::string url =
        "https://127.0.0.1:" + std::to_string(listener->port()) + "/api/apps/marlowen/settings";

    Win32HttpClient impatient(WinHttpOptions{5s, 1500ms});
    auto started = std::chrono::steady_clock::now();
    const auto timed_out = impatient.send({"GET", url, std::string("tok")}, {});
    ASSERT_FALSE(timed_out);
    EXPECT_EQ(timed_out.error(), "the request timed out");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 15s);

    Win32HttpClient client(WinHttpOptions{60s, 60s});
    std::stop_source stop;
    started = std::chrono::steady_clock::now();
    auto stopped = std::async(std::launch::async, [&] {
        return client.send({"GET", url, std::string("tok")}, stop.get_token());
    });
    std::this_thread::sleep_for(500ms);
    stop.request_stop();
    ASSERT_EQ(stopped.wait_for(15s), std::future_status::ready);
    const auto answer = stopped.get();
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "the request was stopped");

    // Already stopped: not even a connection is made.
    ASSERT_TRUE(listener->make_non_blocking());
    while (listener->accept()) {
    }
    EXPECT_EQ(client.send({"GET", url, std::string("tok")}, stop.get_token()).error(),
              "the request was stopped");
    EXPECT_EQ(listener->accept(), nullptr);
}

// WinHTTP's own reading of each address decides where the token goes: under Wine it reads
// "https://api.example#@evil.example/x" as evil.example, where a reading by the standard takes
// api.example.
TEST(Win32Http, HostileRedirectsNeverTakeTheTokenFromItsOrigin) {
    testing::expect_token_stays_home(&crack_with_winhttp);
}

// The start URL's redirect address, decoded: "http://127.0.0.1:<port>/auth".
std::uint16_t callback_port(const std::string& start_url) {
    const std::string redirect = testing::url_parameter(start_url, "return");
    return static_cast<std::uint16_t>(std::stoi(redirect.substr(redirect.rfind("%3A") + 3)));
}

class WindowsAccountTest : public testing::CoreTest {};

TEST_F(WindowsAccountTest, TheSignInListenerAnswersTheBrowsersCallbacks) {
    std::string start_url;
    std::vector<std::string> answers;
    std::thread browser;
    // The token exchange then finds no service: the sign-in ends there.
    bodies = make_windows_account_work(
        "https://127.0.0.1:" + std::to_string(closed_port()),
        [&](std::string_view url) -> std::expected<void, std::string> {
            start_url = url;
            const std::uint16_t port = callback_port(start_url);
            const std::string state = testing::url_parameter(start_url, "app_state");
            browser = std::thread([&answers, port, state] {
                answers.push_back(browse(port, "GET /favicon.ico HTTP/1.1\r\n\r\n"));
                answers.push_back(
                    browse(port, "GET /auth?app_state=" + state + "x&code=c HTTP/1.1\r\n\r\n"));
                answers.push_back(browse(
                    port, "GET /auth?code=one%2Btime&app_state=" + state + " HTTP/1.1\r\n\r\n"));
            });
            return {};
        });
    start();
    const CommandResult result = call_and_wait("sign_in");
    browser.join();
    EXPECT_EQ(result, CommandResult(std::unexpected(std::string(kSignInFailed))));
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0], not_found_answer());
    EXPECT_EQ(answers[1], not_found_answer());
    EXPECT_EQ(answers[2], signed_in_answer());
    EXPECT_TRUE(start_url.find("platform=windows") != std::string::npos) << start_url;
    EXPECT_FALSE(core->accounts().load());
}

TEST_F(WindowsAccountTest, ARefusedConsentCancelsAndClosesTheListener) {
    std::uint16_t port = 0;
    std::string answer;
    std::thread browser;
    bodies = make_windows_account_work(
        "https://127.0.0.1:" + std::to_string(closed_port()),
        [&](std::string_view url) -> std::expected<void, std::string> {
            const std::string start_url(url);
            port = callback_port(start_url);
            const std::string state = testing::url_parameter(start_url, "app_state");
            browser = std::thread([&answer, port, state] {
                answer = browse(
                    port, "GET /auth?error=access_denied&app_state=" + state + " HTTP/1.1\r\n\r\n");
            });
            return {};
        });
    start();
    const CommandResult result = call_and_wait("sign_in");
    browser.join();
    EXPECT_EQ(result, CommandResult(std::unexpected(std::string(kSignInCancelled))));
    EXPECT_EQ(answer, not_found_answer());
    EXPECT_EQ(connect_loopback(port), INVALID_SOCKET);
}

}  // namespace
}  // namespace marlowen
