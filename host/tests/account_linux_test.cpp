// The account work's Linux facilities for real: OpenSSL, the loopback listener on 127.0.0.1, and
// libcurl against a fake account service on 127.0.0.1 that only the test's certificate vouches
// for.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <thread>

#include "account/account_service.hpp"
#include "account/http_rules.hpp"
#include "account/sign_in_protocol.hpp"
#include "base/clock.hpp"
#include "platform/linux/account/linux_account_work.hpp"
#include "platform/linux/account/openssl_crypto.hpp"
#include "platform/linux/posix/posix_loopback.hpp"
#include "support/account_fakes.hpp"
#include "support/core_fixture.hpp"
#include "support/fake_account_service.hpp"
#include "support/hostile_redirects.hpp"

namespace marlowen {
namespace {

using namespace std::chrono_literals;
using testing::FakeAccountService;
using testing::ServiceAnswer;
using testing::ServiceRequest;

// A client socket connected to 127.0.0.1 on this port; -1 when nothing listens there.
int connect_loopback(std::uint16_t port) {
    // A blocking TCP socket, so connect either completes through the listener's queue or fails at
    // once with a refusal when nothing listens on the port.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // htonl and htons put the address and the port in network byte order, as sockaddr_in requires.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    ::close(fd);
    return -1;
}

std::string read_all(int fd) {
    std::string bytes;
    char buffer[4096];
    // recv returns 0 when the peer closes and a negative value on error; either ends the loop, so
    // this returns only once the other side is done.
    for (ssize_t got; (got = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) {
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
}

// Checks challenge_for against a known verifier and challenge pair. It then checks that two fresh
// sets of secrets differ and have the sizes the sign-in protocol uses: a 64-character verifier and
// a 22-character app state.
TEST(OpenSslCrypto, TheChallengeOfRfc7636AppendixB) {
    OpenSslSha256 sha256;
    EXPECT_EQ(challenge_for("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk", sha256),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    OpenSslRandom random;
    const auto first = make_sign_in_secrets(random, sha256);
    const auto second = make_sign_in_secrets(random, sha256);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->verifier.size(), 64u);
    EXPECT_EQ(first->app_state.size(), 22u);
    EXPECT_NE(first->verifier, second->verifier);
    EXPECT_NE(first->app_state, second->app_state);
    // The challenge kept with the secrets must be the one derived from their own verifier.
    EXPECT_EQ(first->challenge, challenge_for(first->verifier, sha256));
}

TEST(PosixLoopback, ServesOneRequestLineOn127001) {
    SystemClock clock;
    PosixLoopback loopback;
    auto listener = loopback.listen();
    ASSERT_TRUE(listener) << listener.error();
    const std::uint16_t port = (*listener)->port();
    // A port of 0 would leave the browser nothing to connect to.
    EXPECT_NE(port, 0);
    ASSERT_TRUE((*listener)->make_non_blocking());
    // Nothing waits: accept returns at once.
    EXPECT_EQ((*listener)->accept(), nullptr);

    const int client = connect_loopback(port);
    ASSERT_GE(client, 0);
    const std::string request = "GET /auth?code=C&app_state=S HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    ASSERT_EQ(::send(client, request.data(), request.size(), 0),
              static_cast<ssize_t>(request.size()));
    std::unique_ptr<CallbackConnection> connection;
    // The connection may not be queued yet; 100 tries 10 ms apart give it about a second.
    for (int i = 0; i < 100 && !connection; ++i) {
        connection = (*listener)->accept();
        if (!connection) std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(connection);
    EXPECT_EQ(read_request_line(*connection, clock, {}),
              "GET /auth?code=C&app_state=S HTTP/1.1\r\n");
    ASSERT_TRUE(connection->write_all(not_found_answer()));
    // Destroying the connection closes the listener's end, which is what lets read_all on the
    // client return.
    connection.reset();
    EXPECT_EQ(read_all(client), not_found_answer());
    ::close(client);

    // A connection that stays silent is given up at its deadline.
    const int silent = connect_loopback(port);
    ASSERT_GE(silent, 0);
    // The pause lets the connection reach the listener's queue before the single non-blocking
    // accept.
    std::this_thread::sleep_for(50ms);
    connection = (*listener)->accept();
    ASSERT_TRUE(connection);
    const auto started = std::chrono::steady_clock::now();
    // A peer that sends nothing reads as an empty line. The elapsed time shows the read waited out
    // the whole kConnectionDeadline.
    EXPECT_EQ(read_request_line(*connection, clock, {}), "");
    EXPECT_GE(std::chrono::steady_clock::now() - started, kConnectionDeadline);
    // Answering a peer that already left must not end the program.
    ::close(silent);
    // Two writes: the first to a closed peer can still be accepted locally, and it is the later
    // one that meets the peer's reset.
    connection->write_all(not_found_answer());
    connection->write_all(not_found_answer());

    // Closed with the listener: nothing answers on the port any more.
    listener->reset();
    EXPECT_EQ(connect_loopback(port), -1);
}

// Builds on the core fixture with a fake account service reached over TLS that only the test's
// certificate vouches for.
class LinuxAccountTest : public testing::CoreTest {
  protected:
    // The trust store is the test certificate file alone; the total time can be shortened, as the
    // silent-service test does with 1500 ms.
    CurlOptions trusted(std::chrono::milliseconds total = 10s) {
        return CurlOptions{2s, total, service.certificate_file()};
    }

    // Checked in order. The token endpoint answers first, so a sign-in gets tok-9 whatever its
    // headers. Then a revoked token gets 401, then a PUT echoes its body, and anything else reads
    // as no stored settings.
    FakeAccountService service{[](const ServiceRequest& request) {
        if (request.target == "/api/apps/token") {
            return ServiceAnswer{200, R"({"token":"tok-9","user":{"name":"Ada","email":"a@b"}})"};
        }
        if (request.header("authorization") == "Bearer revoked") {
            return ServiceAnswer{401, R"({"error":"revoked"})"};
        }
        if (request.method == "PUT") return ServiceAnswer{200, request.body};
        return ServiceAnswer{200, R"({"settings":null})"};
    }};
};

// Sends a GET with a revoked token, a PUT with a body and a logout POST. It then checks on the
// service's side that each arrived with the method, target, headers and body it was given.
TEST_F(LinuxAccountTest, TheClientSendsTheRequestsOfTheAccountService) {
    CurlHttpClient client(trusted());
    const auto fetched = client.send(
        {"GET", service.base() + "/api/apps/marlowen/settings", std::string("revoked")}, {});
    ASSERT_TRUE(fetched) << fetched.error();
    EXPECT_EQ(fetched->status, 401);
    EXPECT_EQ(fetched->body, R"({"error":"revoked"})");

    const auto stored = client.send({"PUT", service.base() + "/api/apps/marlowen/settings",
                                     std::string("tok-1"), std::string(R"({"settings":{}})")},
                                    {});
    ASSERT_TRUE(stored) << stored.error();
    EXPECT_EQ(stored->status, 200);
    EXPECT_EQ(stored->body, R"({"settings":{}})");
    ASSERT_TRUE(
        client.send({"POST", service.base() + "/api/auth/logout", std::string("tok-1")}, {}));

    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].header("authorization"), "Bearer revoked");
    EXPECT_EQ(requests[1].method, "PUT");
    EXPECT_EQ(requests[1].target, "/api/apps/marlowen/settings");
    // A request that carries a body is sent as JSON.
    EXPECT_EQ(requests[1].header("content-type"), "application/json");
    EXPECT_EQ(requests[1].body, R"({"settings":{}})");
    EXPECT_EQ(requests[2].method, "POST");
    EXPECT_EQ(requests[2].target, "/api/auth/logout");
    EXPECT_EQ(requests[2].header("authorization"), "Bearer tok-1");
    // The logout carries no body at all.
    EXPECT_EQ(requests[2].body, "");
}

// Two refusals: a client with only the system's trust store fails on the certificate, and a plain
// http URL to the same port is refused outright.
TEST_F(LinuxAccountTest, TheClientRefusesAServiceItCannotVerifyAndAnythingButHttps) {
    // The system's trust store knows nothing of the test's certificate.
    CurlHttpClient system_trust(CurlOptions{2s, 10s});
    const auto unverified =
        system_trust.send({"GET", service.base() + "/api/apps/marlowen/settings", "tok"}, {});
    ASSERT_FALSE(unverified);
    EXPECT_NE(unverified.error().find("certificate"), std::string::npos) << unverified.error();
    CurlHttpClient client(trusted());
    // The port is whatever follows the last colon of the base address; it is reused to aim a plain
    // http request at the same service.
    const std::string port = service.base().substr(service.base().rfind(':') + 1);
    EXPECT_FALSE(client.send(
        {"GET", "http://127.0.0.1:" + port + "/api/apps/marlowen/settings", "tok"}, {}));
    // Neither request reached the service with its token.
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(LinuxAccountTest, RequestsOnTwoThreadsNeverShareAConnection) {
    // libcurl does not support one connection cache used from several threads at once.
    CurlHttpClient client(trusted());
    for (int i = 0; i < 2; ++i) {
        std::thread([&] {
            EXPECT_TRUE(client.send(
                {"GET", service.base() + "/api/apps/marlowen/settings", std::string("tok")}, {}));
        }).join();
    }
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 2u);
    // Equal connection values would mean the second thread's request reused the first one's
    // connection.
    EXPECT_NE(requests[0].connection, requests[1].connection);
}

// The origin answers everything but /moved with a redirect. PUT gets 308 and the others get 307,
// both of which keep the method and the body.
TEST_F(LinuxAccountTest, RedirectsKeepTheBodyAndTheTokenToTheirOrigin) {
    FakeAccountService elsewhere{[](const ServiceRequest&) { return ServiceAnswer{200, "{}"}; }};
    FakeAccountService origin{[&elsewhere](const ServiceRequest& request) {
        if (request.target == "/moved") return ServiceAnswer{200, request.body};
        // A relative /moved stays within the origin; any other target points at the second
        // service.
        const std::string to = request.target == "/here" ? "/moved" : elsewhere.base() + "/away";
        return ServiceAnswer{request.method == "PUT" ? 308 : 307, "", {{"Location", to}}};
    }};
    const auto bundle = dir.path() / "both.pem";
    // Both certificates are trusted, so only the redirect rules, not the TLS check, can stop a
    // request from reaching the other service.
    testing::write_bytes(bundle, origin.certificate_pem() + elsewhere.certificate_pem());
    CurlHttpClient client(CurlOptions{2s, 10s, bundle});
    const std::string body = R"({"settings":{"zone":"UTC"}})";

    for (const char* method : {"PUT", "POST"}) {
        SCOPED_TRACE(method);
        const auto refused = client.send(
            {method, origin.base() + "/api/apps/marlowen/settings", std::string("tok"), body}, {});
        // A body-carrying PUT or POST redirected to another origin is refused rather than
        // followed.
        EXPECT_FALSE(refused);
    }
    EXPECT_TRUE(elsewhere.requests().empty());

    // Within the origin the body and the token go on.
    const auto moved = client.send({"PUT", origin.base() + "/here", std::string("tok"), body}, {});
    ASSERT_TRUE(moved) << moved.error();
    EXPECT_EQ(moved->body, body);
    // The two refused requests, the /here request and its follow-up to /moved make four on the
    // origin.
    ASSERT_EQ(origin.requests().size(), 4u);
    EXPECT_EQ(origin.requests()[3].target, "/moved");
    EXPECT_EQ(origin.requests()[3].header("authorization"), "Bearer tok");

    // A request without a body is followed elsewhere, without the token.
    const auto fetched =
        client.send({"GET", origin.base() + "/api/apps/marlowen/settings", std::string("tok")}, {});
    ASSERT_TRUE(fetched) << fetched.error();
    EXPECT_EQ(fetched->body, "{}");
    const auto away = elsewhere.requests();
    ASSERT_EQ(away.size(), 1u);
    EXPECT_EQ(away[0].method, "GET");
    // An empty value means no authorization header reached the other service.
    EXPECT_EQ(away[0].header("authorization"), "");
}

// libcurl's own reading of each address decides where the token goes.
TEST(CurlHttp, HostileRedirectsNeverTakeTheTokenFromItsOrigin) {
    // The shared hostile-redirect cases are run with libcurl's own parsing of each address.
    testing::expect_token_stays_home(&crack_with_curl);
}

TEST_F(LinuxAccountTest, AnAnswerOver1MiBIsRefusedWhole) {
    FakeAccountService large{[](const ServiceRequest& request) {
        // The answer is exactly kMaxHttpAnswerBytes, or one byte more for /over. The limit is
        // inclusive, so /over fails whole and /whole arrives complete.
        const std::size_t size = kMaxHttpAnswerBytes + (request.target == "/over" ? 1 : 0);
        return ServiceAnswer{200, std::string(size, 'x')};
    }};
    CurlHttpClient client(CurlOptions{2s, 20s, large.certificate_file()});
    const auto over = client.send({"GET", large.base() + "/over", std::string("tok")}, {});
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error(), kHttpAnswerTooLarge);
    const auto whole = client.send({"GET", large.base() + "/whole", std::string("tok")}, {});
    ASSERT_TRUE(whole) << whole.error();
    EXPECT_EQ(whole->body.size(), kMaxHttpAnswerBytes);
}

TEST_F(LinuxAccountTest, AServiceThatNeverAnswersEndsTheRunAndReleasesTheLock) {
    // A silent service never answers, so only the client's 1500 ms total limit ends the sync.
    service.go_silent();
    // A stored account gives account_sync a token to send. Its bytes are compared afterwards to
    // show that nothing was written.
    const std::string record = serialise_account({"tok", "Ada", "a@b", R"({"zone":"auto"})", 5, 9});
    testing::write_bytes(account_file(), record);
    bodies = make_linux_account_work(service.base(), {}, trusted(1500ms));
    start();
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(call_and_wait("account_sync"), Json(nullptr));
    // 8 s is well above the 1.5 s limit yet far below what a hang would take.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 8s);
    EXPECT_EQ(service.requests().size(), 1u);
    // The lock is free again, and nothing changed.
    auto taken = std::async(std::launch::async, [this] { return core->accounts().lock(); });
    // Taking the lock on another thread must finish within 5 s; a sync that still held it would
    // leave this future waiting.
    EXPECT_EQ(taken.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(testing::read_bytes(account_file()), record);
    // No emission means the page was told of no change to the account.
    EXPECT_TRUE(shell.emissions().empty());
}

// The start URL's redirect address, decoded: "http://127.0.0.1:<port>/auth".
std::uint16_t callback_port(const std::string& start_url) {
    const std::string redirect = testing::url_parameter(start_url, "return");
    const std::size_t colon = redirect.rfind("%3A");
    return static_cast<std::uint16_t>(std::stoi(redirect.substr(colon + 3)));
}

// The opener plays the browser. It records the start URL and, on its own thread, sends the
// callback request the service's redirect would produce, with the URL's app state and a code
// holding an encoded plus.
TEST_F(LinuxAccountTest, SignsInThroughTheListenerAndTheService) {
    std::string opened;
    std::promise<std::string> browser_saw;
    std::thread browser;
    bodies = make_linux_account_work(
        service.base(),
        [&](std::string_view url) -> std::expected<void, std::string> {
            opened = url;
            // As the service would redirect the browser once the user agreed.
            browser = std::thread([&, port = callback_port(opened),
                                   state = testing::url_parameter(opened, "app_state")] {
                const int fd = connect_loopback(port);
                const std::string request =
                    "GET /auth?app_state=" + state + "&code=one%2Btime HTTP/1.1\r\n\r\n";
                ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
                // The page the browser receives is read until the listener closes, then compared
                // with signed_in_answer.
                browser_saw.set_value(read_all(fd));
                ::close(fd);
            });
            return {};
        },
        trusted());
    start();
    EXPECT_EQ(call_and_wait("sign_in"), Json(nullptr));
    // Joined first, so the browser thread has finished with the captured locals before they are
    // read.
    browser.join();
    EXPECT_EQ(browser_saw.get_future().get(), signed_in_answer());

    const auto requests = service.requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/api/apps/token");
    const auto body = parse_json(requests[0].body);
    ASSERT_TRUE(body);
    // The %2B of the callback reaches the token request decoded as a plus.
    EXPECT_EQ((*body)["code"], "one+time");
    OpenSslSha256 sha256;
    // The challenge in the start URL must derive from the verifier later sent with the code; this
    // ties the token request to this sign-in.
    EXPECT_EQ(testing::url_parameter(opened, "challenge"),
              challenge_for((*body)["verifier"].get<std::string>(), sha256));
    EXPECT_EQ(requests[1].target, "/api/apps/marlowen/settings");
    // The settings are fetched with the token just received.
    EXPECT_EQ(requests[1].header("authorization"), "Bearer tok-9");
    const auto account = core->accounts().load();
    ASSERT_TRUE(account);
    EXPECT_EQ(account->token, "tok-9");
    EXPECT_EQ(account->name, "Ada");
    // A nonzero synced_at shows that the settings fetch completed as part of the sign-in.
    EXPECT_NE(account->synced_at, 0u);
}

// A peer that sends a byte every 200 ms never lets a read time out, so only quitting can end the
// sign-in it holds.
TEST_F(LinuxAccountTest, QuittingEndsASignInHeldByATricklingConnection) {
    std::atomic<bool> trickling{true};
    std::promise<void> connected;
    std::thread trickler;
    bodies = make_linux_account_work(
        service.base(),
        [&](std::string_view url) -> std::expected<void, std::string> {
            // A local peer that sends a byte every 200 ms, far within any read time-out.
            trickler = std::thread([&, port = callback_port(std::string(url))] {
                const int fd = connect_loopback(port);
                connected.set_value();
                while (trickling) {
                    ::send(fd, "a", 1, MSG_NOSIGNAL);
                    std::this_thread::sleep_for(200ms);
                }
                ::close(fd);
            });
            return {};
        },
        trusted());
    start();
    // A promise cannot be copied, so it is shared to keep the callback copyable while it fulfils
    // one promise.
    auto replied = std::make_shared<std::promise<CommandResult>>();
    core->invoke("sign_in", Json::object(),
                 [replied](CommandResult result) { replied->set_value(std::move(result)); });
    connected.get_future().wait();
    // The listener polls for connections every 100 ms; by now it reads from this one.
    std::this_thread::sleep_for(500ms);

    // stop runs on its own thread, so a hang shows as a failed wait instead of blocking the test.
    auto stopped = std::async(std::launch::async, [this] { core->stop(); });
    // Well before the connection's own deadline of 5 seconds.
    EXPECT_EQ(stopped.wait_for(3s), std::future_status::ready);
    // The trickler stops only after the wait. Stopping it earlier would close the connection and
    // end the sign-in without the quit.
    trickling = false;
    stopped.wait();
    trickler.join();
    auto reply = replied->get_future();
    // The reply must already be there once stop has returned, carrying the cancellation message.
    ASSERT_EQ(reply.wait_for(0s), std::future_status::ready);
    EXPECT_EQ(reply.get(), std::unexpected(std::string("Sign-in was cancelled.")));
    // No account was stored, and the service never saw a token request.
    EXPECT_FALSE(core->accounts().load());
    EXPECT_TRUE(service.requests().empty());
}

}  // namespace
}  // namespace marlowen
