/*
 * Tests that the sign_in, sign_out and account_sync commands run their bodies away from the
 * caller's thread, with replies delivered through invoke's callback. Each test sets the bodies it
 * needs before start(). Bodies get an AccountHost and a stop token, which core->stop() triggers
 * for every running body. The tests also check that a missing body, a rejection and an exception
 * reach the caller as replies, and that many concurrent calls each get exactly one reply.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "support/core_fixture.hpp"

namespace marlowen {
namespace {

using namespace std::chrono_literals;
using testing::CoreTest;

class AsyncCommandsTest : public CoreTest {};

TEST_F(AsyncCommandsTest, AccountCommandsRunOffTheCallingThread) {
    std::promise<void> release;
    auto released = release.get_future().share();
    std::promise<std::thread::id> ran_on;
    // The body records its thread and blocks until release, so the test can see invoke return
    // while the body is still running.
    bodies.sign_in = [&, released](AccountHost&, std::stop_token) -> CommandResult {
        ran_on.set_value(std::this_thread::get_id());
        released.wait();
        return Json(nullptr);
    };
    start();

    std::promise<CommandResult> replied;
    auto reply = replied.get_future();
    core->invoke("sign_in", Json::object(),
                 [&](CommandResult result) { replied.set_value(std::move(result)); });
    // invoke returned while the body still waits.
    EXPECT_EQ(reply.wait_for(0ms), std::future_status::timeout);
    auto thread = ran_on.get_future();
    ASSERT_EQ(thread.wait_for(10s), std::future_status::ready);
    EXPECT_NE(thread.get(), std::this_thread::get_id());
    release.set_value();
    ASSERT_EQ(reply.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(reply.get(), Json(nullptr));
}

// A synchronisation waiting on the network hears of the end even when the thread it runs on was
// never asked to stop (one queued behind another for the account lock, say): the core's stop
// reaches every run at once, so none waits out another's request.
TEST_F(AsyncCommandsTest, StoppingTheCoreStopsEverySynchronisation) {
    std::promise<void> entered;
    std::promise<bool> heard;
    bodies.synchronise = [&](AccountHost&, std::stop_token stop) {
        entered.set_value();
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (!stop.stop_requested() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(5ms);
        }
        heard.set_value(stop.stop_requested());
    };
    start();
    // Called with a default stop_token that can never be stopped, so a stop the body hears must
    // come from the core.
    std::jthread other([this] { core->synchronise(std::stop_token()); });
    ASSERT_EQ(entered.get_future().wait_for(10s), std::future_status::ready);
    auto stopped = heard.get_future();
    core->stop();
    // One second is well under the body's own five-second loop, so only core->stop() can end it in
    // time.
    ASSERT_EQ(stopped.wait_for(1s), std::future_status::ready);
    EXPECT_TRUE(stopped.get());
}

TEST_F(AsyncCommandsTest, RepliesAndRejectionsPassThrough) {
    bodies.sign_in = [](AccountHost&, std::stop_token) -> CommandResult {
        return std::unexpected(std::string("Sign-in was cancelled."));
    };
    bodies.sign_out = [](AccountHost& host, std::stop_token) -> CommandResult {
        host.announce_account();
        return Json(nullptr);
    };
    int synchronised = 0;
    bodies.synchronise = [&](AccountHost&, std::stop_token) { ++synchronised; };
    start();

    const auto signed_in = call_and_wait("sign_in");
    ASSERT_FALSE(signed_in);
    EXPECT_EQ(signed_in.error(), "Sign-in was cancelled.");
    EXPECT_EQ(call_and_wait("sign_out"), Json(nullptr));
    // The sign_out body's announce_account gives exactly one "account" event.
    EXPECT_EQ(shell.emissions_of("account").size(), 1u);
    // Arguments to account_sync are ignored; the body runs once and the reply is null.
    EXPECT_EQ(call_and_wait("account_sync", {{"ignored", 1}}), Json(nullptr));
    EXPECT_EQ(synchronised, 1);
}

TEST_F(AsyncCommandsTest, WithoutBodiesSignInAndSignOutRejectAndSyncDoesNothing) {
    start();
    const auto signed_in = call_and_wait("sign_in");
    ASSERT_FALSE(signed_in);
    // With no bodies set, sign_in rejects with this message, sign_out rejects, and account_sync
    // succeeds without doing anything.
    EXPECT_EQ(signed_in.error(), "Sign-in is not available.");
    EXPECT_FALSE(call_and_wait("sign_out"));
    EXPECT_EQ(call_and_wait("account_sync"), Json(nullptr));
}

TEST_F(AsyncCommandsTest, AnExceptionInABodyBecomesARejection) {
    bodies.sign_in = [](AccountHost&, std::stop_token) -> CommandResult {
        throw std::runtime_error("token secret-token refused");
    };
    start();
    const auto result = call_and_wait("sign_in");
    ASSERT_FALSE(result);
    // Only a generic message comes back; the exception's text, token included, is not passed on.
    EXPECT_EQ(result.error(), "the command failed");
}

TEST_F(AsyncCommandsTest, StoppingTheCoreEndsAWaitingBody) {
    bodies.sign_in = [](AccountHost& host, std::stop_token stop) -> CommandResult {
        if (!host.clock().sleep_for(300s, stop)) {
            return std::unexpected(std::string("stopped"));
        }
        return Json(nullptr);
    };
    start();
    std::promise<CommandResult> replied;
    auto reply = replied.get_future();
    core->invoke("sign_in", Json::object(),
                 [&](CommandResult result) { replied.set_value(std::move(result)); });
    // Waits until the body sleeps on the fake clock, so the stop arrives during its 300-second
    // wait.
    ASSERT_TRUE(clock.wait_for_sleepers(1));
    core->stop();
    // Ready at zero wait: the body has already replied by the time stop() returns.
    ASSERT_EQ(reply.wait_for(0ms), std::future_status::ready);
    EXPECT_EQ(reply.get(), CommandResult(std::unexpected(std::string("stopped"))));
}

TEST_F(AsyncCommandsTest, ManyCallsAtOnceEachGetTheirReply) {
    std::atomic<int> runs{0};
    bodies.synchronise = [&](AccountHost&, std::stop_token) { ++runs; };
    start();
    std::vector<std::future<CommandResult>> replies;
    // Each callback holds a shared_ptr to its own promise, so the promise lives as long as the
    // callback whichever thread replies.
    std::vector<std::shared_ptr<std::promise<CommandResult>>> promises;
    for (int i = 0; i < 16; ++i) {
        auto promise = std::make_shared<std::promise<CommandResult>>();
        replies.push_back(promise->get_future());
        core->invoke("account_sync", Json::object(),
                     [promise](CommandResult r) { promise->set_value(std::move(r)); });
        promises.push_back(promise);
    }
    for (auto& reply : replies) {
        ASSERT_EQ(reply.wait_for(10s), std::future_status::ready);
        EXPECT_EQ(reply.get(), Json(nullptr));
    }
    // Each of the 16 calls ran the body exactly once.
    EXPECT_EQ(runs.load(), 16);
}

}  // namespace
}  // namespace marlowen
