/*
 * Runs the whole "sign_in" call through the core with FakeAccountSystem, whose browser, loopback
 * listener, HTTP client, clock, random source and SHA-256 are fakes. The browser's visit hook
 * plays back the requests a returning browser would send to the loopback listener. The shown flow
 * opens the listener and the browser at the start URL. It answers rejected requests with 404 and
 * exchanges an accepted code and the verifier by POST. It then saves and announces the account,
 * fetches settings, and closes the listener. Failures reject the call with a fixed text or the
 * system's own message.
 */
#include "account/sign_in.hpp"

#include <gtest/gtest.h>

#include "account/account_service.hpp"
#include "account/sign_in_protocol.hpp"
#include "support/account_fakes.hpp"
#include "support/core_fixture.hpp"

namespace marlowen {
namespace {

using namespace std::chrono_literals;
using testing::FakeLoopback;
using testing::url_parameter;

const HttpResponse kTokenAnswer{
    200, R"({"token":"tok-1","user":{"name":"Ada Lovelace","email":"ada@example.com"}})"};

class SignInTest : public testing::CoreTest {
  protected:
    // A settings GET answering null and a PUT are routed so any synchronisation after sign-in gets
    // an answer.
    SignInTest() {
        bodies = system.bodies();
        system.http->route("POST /api/apps/token", kTokenAnswer);
        system.http->route("GET /api/apps/marlowen/settings",
                           HttpResponse{200, R"({"settings":null})"});
        system.http->route("PUT /api/apps/marlowen/settings",
                           HttpResponse{200, R"({"settings":{}})"});
    }

    // The browser comes back with these requests; "{state}" stands for the attempt's app_state.
    void browser_sends(std::vector<std::optional<std::string>> requests) {
        // The requests are captured by value, so each visit replaces every "{state}" in fresh
        // copies with the app_state taken from the start URL. A nullopt is passed on as a
        // connection that sends nothing.
        system.browser->visit = [this, requests](const std::string& url) {
            const std::string state = url_parameter(url, "app_state");
            for (auto request : requests) {
                if (request) {
                    for (std::size_t at; (at = request->find("{state}")) != std::string::npos;) {
                        // 7 is the length of "{state}"; the loop repeats until no placeholder is
                        // left.
                        request->replace(at, 7, state);
                    }
                }
                system.loopback->send(request);
            }
        };
    }

    // Keeps only each served answer's status line, the text before the first CRLF.
    std::vector<std::string> answers() const {
        std::vector<std::string> statuses;
        for (const auto& served : system.loopback->served()) {
            statuses.push_back(served.answer.substr(0, served.answer.find("\r\n")));
        }
        return statuses;
    }

    // Finds the first token request that carried a JSON body and parses it; nullopt when no
    // exchange was made.
    std::optional<Json> token_request_body() const {
        for (const HttpRequest& request : system.http->requests()) {
            if (request.url.ends_with("/api/apps/token") && request.json_body) {
                return parse_json(*request.json_body);
            }
        }
        return std::nullopt;
    }

    testing::FakeAccountSystem system;
};

// Each query order runs against a fresh system. The account file is removed and the announcement
// count taken first, because the shell keeps its recorded emissions across iterations. bodies must
// be taken again after the system is replaced.
TEST_F(SignInTest, CodeAndAppStateInEitherOrderSignInAndSynchronise) {
    for (const char* query :
         {"code=the-code&app_state={state}", "app_state={state}&code=the-code"}) {
        SCOPED_TRACE(query);
        system = testing::FakeAccountSystem{};
        system.http->route("POST /api/apps/token", kTokenAnswer);
        system.http->route("GET /api/apps/marlowen/settings",
                           HttpResponse{200, R"({"settings":{"zone":"Europe/Paris"}})"});
        bodies = system.bodies();
        std::filesystem::remove(account_file());
        const std::size_t announced_before = shell.emissions_of("account").size();
        start();
        browser_sends({"GET /auth?" + std::string(query) + " HTTP/1.1\r\nHost: x\r\n\r\n"});

        EXPECT_EQ(call_and_wait("sign_in"), Json(nullptr));

        ASSERT_EQ(system.browser->opened.size(), 1u);
        const std::string& url = system.browser->opened[0];
        // The start URL carries the redirect to the listener's port, percent-encoded, before the
        // challenge.
        EXPECT_TRUE(
            url.starts_with("https://account.test/api/auth/google/start?app=marlowen&"
                            "platform=windows&return=http%3A%2F%2F127.0.0.1%3A53682%2Fauth"
                            "&challenge="));
        ASSERT_EQ(system.loopback->served().size(), 1u);
        EXPECT_EQ(system.loopback->served()[0].answer, signed_in_answer());
        // One token exchange with the code and the verifier whose challenge went to the browser.
        const auto body = token_request_body();
        ASSERT_TRUE(body);
        EXPECT_EQ((*body)["code"], "the-code");
        const std::string verifier = (*body)["verifier"];
        // The verifier sent with the code must be the one whose challenge the browser received,
        // which ties the exchange to this attempt.
        EXPECT_EQ(url_parameter(url, "challenge"), challenge_for(verifier, *system.sha256));
        // The exact body fixes the key order: code, then verifier.
        EXPECT_EQ(*system.http->requests()[0].json_body,
                  R"({"code":"the-code","verifier":")" + verifier + R"("})");
        // Saved, announced, then synchronised on the same thread before the reply.
        EXPECT_EQ(
            system.http->calls(),
            (std::vector<std::string>{"POST /api/apps/token", "GET /api/apps/marlowen/settings"}));
        const auto account = core->accounts().load();
        ASSERT_TRUE(account);
        EXPECT_EQ(account->token, "tok-1");
        EXPECT_EQ(account->name, "Ada Lovelace");
        EXPECT_EQ(account->email, "ada@example.com");
        // synced_at is the fake clock's start time, showing synchronisation ran before sign_in
        // resolved.
        EXPECT_EQ(account->synced_at, testing::kStartTime.count());
        const auto announced = shell.emissions_of("account");
        ASSERT_EQ(announced.size(), announced_before + 1);
        EXPECT_EQ(announced.back().payload, account_status(account));
        EXPECT_EQ(core->state().settings(), Json({{"zone", "Europe/Paris"}}));
        EXPECT_FALSE(system.loopback->listener_open());
        // Dropping the core lets the next iteration's start() build a new one over the fresh
        // system.
        core.reset();
    }
}

// The favicon, the silent connection, the wrong state and the missing state are each answered 404
// while the listener keeps accepting, until the fifth request is accepted.
TEST_F(SignInTest, RejectedRequestsAreAnswered404AndTheWaitGoesOn) {
    start();
    browser_sends({
        "GET /favicon.ico HTTP/1.1\r\n",
        std::nullopt,  // silent until the read time-out
        "GET /auth?code=stolen&app_state=wrong HTTP/1.1\r\n",
        "GET /auth?code=stolen HTTP/1.1\r\n",
        "GET /auth?code=a%2Bb+c&app_state={state} HTTP/1.1\r\n",
    });
    EXPECT_EQ(call_and_wait("sign_in"), Json(nullptr));
    EXPECT_EQ(answers(),
              (std::vector<std::string>{"HTTP/1.1 404 Not Found", "HTTP/1.1 404 Not Found",
                                        "HTTP/1.1 404 Not Found", "HTTP/1.1 404 Not Found",
                                        "HTTP/1.1 200 OK"}));
    EXPECT_EQ(system.loopback->served()[0].answer, not_found_answer());
    // The code is decoded before it is sent on: %2B is a plus sign and + a space.
    EXPECT_EQ((*token_request_body())["code"], "a+b c");
}

TEST_F(SignInTest, ATricklingConnectionIsGivenUpAndTheBrowserIsServedAfterIt) {
    start();
    // The first connection sends one byte per 3 seconds, so its 100,000-byte line would never
    // finish; the second brings the real callback.
    system.browser->visit = [this](const std::string& url) {
        // A local peer sending a byte every 3 seconds, for a line far longer than any browser's.
        system.loopback->send("GET /" + std::string(100'000, 'a'), 3s);
        system.loopback->send("GET /auth?code=C&app_state=" + url_parameter(url, "app_state") +
                              " HTTP/1.1\r\n");
    };
    EXPECT_EQ(call_and_wait("sign_in"), Json(nullptr));
    EXPECT_EQ(answers(), (std::vector<std::string>{"HTTP/1.1 404 Not Found", "HTTP/1.1 200 OK"}));
    // Held for its deadline of 5 seconds, not for the bytes it still had to send.
    EXPECT_LE(system.clock->slept(), 6s);
    EXPECT_TRUE(core->accounts().load());
}

// The error callback is accepted as a cancellation and answered 404. The listener then closes, so
// the late code is never served, and no token request, account file or announcement follows.
TEST_F(SignInTest, AnErrorInsteadOfACodeCancels) {
    start();
    browser_sends({"GET /auth?error=access_denied&app_state={state} HTTP/1.1\r\n",
                   "GET /auth?code=late&app_state={state} HTTP/1.1\r\n"});
    const auto result = call_and_wait("sign_in");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Sign-in was cancelled.");
    EXPECT_EQ(answers(), (std::vector<std::string>{"HTTP/1.1 404 Not Found"}));
    EXPECT_TRUE(system.http->requests().empty());
    EXPECT_FALSE(std::filesystem::exists(account_file()));
    EXPECT_TRUE(shell.emissions_of("account").empty());
    EXPECT_FALSE(system.loopback->listener_open());
}

// With no request at all, the listener is polled every 100 ms: 3001 accepts and 300,100 ms slept,
// one poll past the five-minute mark of 300,000 ms.
TEST_F(SignInTest, NoCallbackWithinFiveMinutesTimesOut) {
    start();
    const auto result = call_and_wait("sign_in");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Sign-in timed out \u2014 please try again.");
    // Polled every 100 ms until the deadline had passed.
    EXPECT_EQ(system.clock->slept(), 300'100ms);
    EXPECT_EQ(system.loopback->accepts(), 3001);
    EXPECT_FALSE(std::filesystem::exists(account_file()));
}

// A token must be a string in a 2xx answer whose body is an object; user is optional, and a name
// or e-mail that is not a string is saved as empty. Any other status, a connection failure or a
// missing or non-string token gives the generic failure text.
TEST_F(SignInTest, TokenAnswers) {
    struct Case {
        std::string name;
        std::expected<HttpResponse, std::string> answer;
        std::optional<std::string> error;  // nothing: signed in
        std::string user_name{};
        std::string email{};
    };
    const std::string failed = "Sign-in failed \u2014 please try again.";
    const Case cases[] = {
        {"number name, no e-mail", HttpResponse{200, R"({"token":"t","user":{"name":42}})"},
         std::nullopt},
        {"no user", HttpResponse{200, R"({"token":"t"})"}, std::nullopt},
        {"user not an object", HttpResponse{200, R"({"token":"t","user":"Ada"})"}, std::nullopt},
        {"both strings", HttpResponse{201, R"({"token":"t","user":{"name":"A","email":"a@b"}})"},
         std::nullopt, "A", "a@b"},
        {"status 400", HttpResponse{400, R"({"token":"t"})"}, failed},
        {"status 503", HttpResponse{503, ""}, failed},
        {"no connection", std::unexpected(std::string("Could not connect")), failed},
        {"token not a string", HttpResponse{200, R"({"token":5})"}, failed},
        {"no token", HttpResponse{200, R"({"user":{}})"}, failed},
        {"an array", HttpResponse{200, R"([{"token":"t"}])"}, failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(account_file());
        system.http->route("POST /api/apps/token", c.answer);
        start();
        browser_sends({"GET /auth?code=C&app_state={state} HTTP/1.1\r\n"});
        const auto result = call_and_wait("sign_in");
        // The account is loaded whatever the outcome, so a failure can be checked to have saved
        // nothing.
        const auto account = core->accounts().load();
        if (c.error) {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error(), *c.error);
            EXPECT_FALSE(account);
        } else {
            EXPECT_EQ(result, Json(nullptr));
            ASSERT_TRUE(account);
            EXPECT_EQ(account->token, "t");
            EXPECT_EQ(account->name, c.user_name);
            EXPECT_EQ(account->email, c.email);
        }
        core.reset();
    }
}

// Each answer either is not JSON or has bytes after a complete object; the error text is fixed so
// none of those bytes reaches the user.
TEST_F(SignInTest, ATokenAnswerThatIsNotJsonFailsWithATextThatQuotesNothingOfIt) {
    // The popup shows the text: the answer's bytes, a token among them, must not reach it.
    for (const char* answer : {"<html>Bad gateway</html>", R"({"token":"tok-secret)",
                               R"({"token":"tok-secret"} tok-secret)"}) {
        SCOPED_TRACE(answer);
        system.http->route("POST /api/apps/token", HttpResponse{200, answer});
        start();
        browser_sends({"GET /auth?code=C&app_state={state} HTTP/1.1\r\n"});
        const auto result = call_and_wait("sign_in");
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(),
                  "Failed to read JSON: the account service sent a malformed answer.");
        EXPECT_FALSE(std::filesystem::exists(account_file()));
        core.reset();
    }
}

// A listen failure stops before the browser is opened. A browser failure still closes the
// listener. Failures to listen, open or set non-blocking reject with the system's own message,
// while a random failure rejects with the generic text. No attempt writes an account file.
TEST_F(SignInTest, SystemFailuresRejectWithTheirOwnText) {
    system.loopback->listen_error = "Address already in use";
    start();
    EXPECT_EQ(call_and_wait("sign_in"), std::unexpected(std::string("Address already in use")));
    EXPECT_TRUE(system.browser->opened.empty());
    core.reset();

    system.loopback->listen_error.reset();
    system.browser->open_error = "No browser";
    start();
    EXPECT_EQ(call_and_wait("sign_in"), std::unexpected(std::string("No browser")));
    EXPECT_FALSE(system.loopback->listener_open());
    core.reset();

    system.browser->open_error.reset();
    system.loopback->non_blocking_error = "Bad file descriptor";
    start();
    EXPECT_EQ(call_and_wait("sign_in"), std::unexpected(std::string("Bad file descriptor")));
    core.reset();

    system.loopback->non_blocking_error.reset();
    system.random->fails = true;
    start();
    EXPECT_EQ(call_and_wait("sign_in"),
              std::unexpected(std::string("Sign-in failed \u2014 please try again.")));
    EXPECT_EQ(system.browser->opened.size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(account_file()));
}

}  // namespace
}  // namespace marlowen
