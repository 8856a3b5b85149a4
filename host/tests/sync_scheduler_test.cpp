#include "account/sync_scheduler.hpp"

#include <gtest/gtest.h>

#include <future>

#include "base/clock.hpp"
#include "support/call_recorder.hpp"
#include "support/core_fixture.hpp"
#include "support/system_files.hpp"

namespace marlowen {
namespace {

using namespace std::chrono_literals;
using testing::CallRecorder;
using testing::CoreTest;
using testing::kStartTime;
using testing::read_bytes;

const auto T0 = std::chrono::system_clock::time_point(kStartTime);

class SyncAfterChangeTest : public CoreTest {
  protected:
    SyncAfterChangeTest() {
        bodies.synchronise = [this](AccountHost& host, std::stop_token) {
            syncs.record(host.clock().now());
        };
    }

    std::uint64_t local_changed_at() {
        const auto account = core->accounts().load();
        return account ? account->local_changed_at : 0;
    }

    CallRecorder syncs;
};

TEST_F(SyncAfterChangeTest, ABurstIsMarkedOnceAndSynchronisedOnce800MsAfterItsFirstChange) {
    sign_in_on_disk();
    start();
    call("set_settings", {{"value", {{"n", 1}}}});
    ASSERT_TRUE(clock.wait_for_sleepers(1));
    EXPECT_EQ(local_changed_at(), unix_millis(T0));
    for (int n = 2; n <= 3; ++n) {
        clock.advance(50ms);
        call("set_settings", {{"value", {{"n", n}}}});
    }
    // Now T0 + 100 ms; the pending run keeps its time.
    clock.advance(699ms);
    EXPECT_TRUE(syncs.calls().empty());
    clock.advance(1ms);
    ASSERT_TRUE(syncs.wait_for(1));

    // A change once the run has begun gets a run of its own.
    call("set_settings", {{"value", {{"n", 4}}}});
    ASSERT_TRUE(clock.wait_for_sleepers(1));
    clock.advance(800ms);
    ASSERT_TRUE(syncs.wait_for(2));
    core->stop();
    EXPECT_EQ(syncs.calls(), (std::vector{T0 + 800ms, T0 + 1600ms}));
    EXPECT_EQ(clock.sleeps(), (std::vector<std::chrono::milliseconds>{800ms, 800ms}));
    EXPECT_EQ(files.changes_to("account.json").size(), 2u);
    // The account file itself is otherwise unchanged.
    const auto account = core->accounts().load();
    ASSERT_TRUE(account);
    EXPECT_EQ(account->local_changed_at, unix_millis(T0 + 800ms));
    EXPECT_EQ(account->token, "secret-token");
    EXPECT_EQ(account->synced_at, 5u);
}

TEST_F(SyncAfterChangeTest, SignedOutNothingIsTouchedAndNoThreadStarts) {
    start();
    call("set_settings", {{"value", {{"n", 1}}}});
    call("set_settings", {{"value", {{"n", 2}}}});
    core->stop();
    EXPECT_TRUE(clock.sleeps().empty());
    EXPECT_TRUE(syncs.calls().empty());
    EXPECT_TRUE(files.changes_to("account.json").empty());
    EXPECT_FALSE(std::filesystem::exists(account_file()));
}

TEST_F(SyncAfterChangeTest, AnUnreadableAccountCountsAsSignedOut) {
    const std::string invalid = R"({"token":"t","name":"n","email":"e","synced_at":1.5})";
    testing::write_bytes(account_file(), invalid);
    start();
    call("set_settings", {{"value", {{"n", 1}}}});
    core->stop();
    EXPECT_TRUE(syncs.calls().empty());
    EXPECT_EQ(read_bytes(account_file()), invalid);
}

TEST_F(SyncAfterChangeTest, SetSettingsNeverWaitsForTheAccountLock) {
    sign_in_on_disk();
    start();
    {
        // As a synchronisation would, across its network requests.
        auto guard = core->accounts().lock();
        auto done = std::async(std::launch::async, [&] {
            core->set_settings(Json{{"theme", "dark"}});
        });
        EXPECT_EQ(done.wait_for(10s), std::future_status::ready);
        // A synchronisation holding the lock already sees the change as local.
        EXPECT_EQ(core->accounts().load_for_update(guard)->local_changed_at, unix_millis(T0));
        EXPECT_EQ(local_changed_at(), 0u);
        EXPECT_EQ(core->state().settings(), Json({{"theme", "dark"}}));
        EXPECT_EQ(shell.emissions_of("settings").size(), 1u);
    }
    ASSERT_TRUE(clock.wait_for_sleepers(1));
    EXPECT_EQ(local_changed_at(), unix_millis(T0));
}

TEST_F(SyncAfterChangeTest, ASignOutBeforeTheMarkLeavesTheAccountDeleted) {
    sign_in_on_disk();
    start();
    {
        auto guard = core->accounts().lock();
        core->set_settings(Json{{"n", 1}});
        core->accounts().save(guard, std::nullopt);
    }
    core->stop();
    EXPECT_FALSE(std::filesystem::exists(account_file()));
    EXPECT_TRUE(syncs.calls().empty());
}

TEST_F(SyncAfterChangeTest, StoppingEndsASleepingThreadWithoutSynchronising) {
    sign_in_on_disk();
    start();
    call("set_settings", {{"value", {{"n", 1}}}});
    ASSERT_TRUE(clock.wait_for_sleepers(1));
    core->stop();
    clock.advance(1s);
    EXPECT_TRUE(syncs.calls().empty());
}

TEST_F(SyncAfterChangeTest, ThePeriodicThreadSynchronisesAtOnceThenEvery30Minutes) {
    start();
    ASSERT_TRUE(core->start_periodic_sync());
    ASSERT_TRUE(syncs.wait_for(1));
    ASSERT_TRUE(clock.wait_for_sleepers(1));
    clock.advance(1799s);
    EXPECT_EQ(syncs.calls().size(), 1u);
    clock.advance(1s);
    ASSERT_TRUE(syncs.wait_for(2));
    ASSERT_TRUE(clock.wait_for_sleepers(1));
    core->stop();
    EXPECT_EQ(syncs.calls(), (std::vector{T0, T0 + 1800s}));
}

TEST(SyncScheduler, OneThreadPerBurstOnlyWhileSignedIn) {
    testing::TempDir dir;
    testing::SystemFiles files;
    testing::FakeClock clock{T0};
    AccountStore accounts(files, dir.path() / "account.json");
    CallRecorder syncs;
    SyncScheduler scheduler(accounts, clock, [&](std::stop_token) { syncs.record(clock.now()); });

    scheduler.settings_changed();
    EXPECT_EQ(scheduler.threads_started(), 0u);
    {
        auto guard = accounts.lock();
        accounts.save(guard, Account{"secret-token", "Ada", "ada@example.com"});
    }
    scheduler.settings_changed();
    // Marked and sleeping: what follows cannot race with the mark's write.
    ASSERT_TRUE(clock.wait_for_sleepers(1));
    for (int i = 0; i < 50; ++i) scheduler.settings_changed();
    EXPECT_EQ(scheduler.threads_started(), 1u);
    clock.advance(800ms);
    ASSERT_TRUE(syncs.wait_for(1));
    scheduler.stop();
    EXPECT_EQ(syncs.calls(), (std::vector{T0 + 800ms}));
    EXPECT_EQ(accounts.load()->local_changed_at, unix_millis(T0));
}

TEST(SystemClock, SleepEndsEarlyWhenStopped) {
    SystemClock clock;
    std::stop_source source;
    auto slept = std::async(std::launch::async, [&] {
        return clock.sleep_for(std::chrono::hours(1), source.get_token());
    });
    source.request_stop();
    ASSERT_EQ(slept.wait_for(10s), std::future_status::ready);
    EXPECT_FALSE(slept.get());
    EXPECT_TRUE(clock.sleep_for(1ms, std::stop_token()));
}

}  // namespace
}  // namespace marlowen
