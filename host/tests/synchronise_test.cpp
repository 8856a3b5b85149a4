/*
 * Drives the account core's settings synchronisation against a fake HTTP service, then checks the
 * files, state, broadcasts and requests it leaves behind. The SynchroniseTest fixture writes an
 * account record and a local settings file and routes canned answers for the settings GET and PUT.
 * Each case must do all of this before start(), and only then call run() or call(). Cases that
 * loop reset the core between passes and, where routes and recorded requests must not carry over,
 * put in a fresh FakeHttpClient and refresh bodies. Plain TEST cases check merge_settings,
 * same_json and is_dirty directly, and the later cases cover timed runs, sign-out and a run while
 * signed out.
 */
#include "account/synchronise.hpp"

#include <gtest/gtest.h>

#include "support/account_fakes.hpp"
#include "support/call_recorder.hpp"
#include "support/core_fixture.hpp"

namespace marlowen {
namespace {

using namespace std::chrono_literals;
using testing::read_bytes;
using testing::write_bytes;

// Routes are keyed by method and path together; the sign-out test routes its own POST key in the
// same form.
constexpr std::string_view kGet = "GET /api/apps/marlowen/settings";
constexpr std::string_view kPut = "PUT /api/apps/marlowen/settings";
// The fake clock's start time as an integer count; a run stamps this into synced_at when the clock
// has not been advanced.
const std::uint64_t kNow = static_cast<std::uint64_t>(testing::kStartTime.count());

class SynchroniseTest : public testing::CoreTest {
  protected:
    // Copies the fake system's bodies into the base fixture; the loops below repeat this after
    // each new HTTP client.
    SynchroniseTest() { bodies = system.bodies(); }

    // A synced_json of nullopt means no synchronised settings are recorded, and a synced_at of 0
    // means never synchronised, which is_dirty treats as not dirty.
    void signed_in(std::optional<std::string> synced_json, std::uint64_t synced_at,
                   std::uint64_t local_changed_at) {
        const Account account{"tok",     "Ada",           "ada@example.com", std::move(synced_json),
                              synced_at, local_changed_at};
        write_bytes(account_file(), serialise_account(account));
    }

    void local_settings(std::string_view json) { write_bytes(settings_file(), json); }

    // The status defaults to 200, so a call with only a body is a successful answer.
    void service_holds(std::string_view body, long status = 200) {
        system.http->route(std::string(kGet), HttpResponse{status, std::string(body)});
    }
    void service_stores(std::string_view body, long status = 200) {
        system.http->route(std::string(kPut), HttpResponse{status, std::string(body)});
    }

    // A default stop_token can never be stopped, so the whole run finishes on this thread before
    // the assertions.
    void run() { core->synchronise(std::stop_token{}); }

    // Only the first PUT counts; the burst test, which sends two, collects them itself.
    std::optional<Json> put_body() const {
        for (const HttpRequest& request : system.http->requests()) {
            if (request.method == "PUT" && request.json_body) return parse_json(*request.json_body);
        }
        return std::nullopt;
    }

    // EXPECT_TRUE flags a missing record, while the default Account keeps the test running so that
    // the later checks still report.
    Account account() const {
        auto account = core->accounts().load();
        EXPECT_TRUE(account);
        return account.value_or(Account{});
    }

    testing::FakeAccountSystem system;
};

// With nothing recorded and a synced_at of 0 the run is not dirty, so it only GETs and lays the
// service's settings over the local ones: inBrowsers, which the service lacks, survives, and zone
// takes the service's value.
TEST_F(SynchroniseTest, FirstRunTakesTheServicesSettingsOverTheLocalOnes) {
    signed_in(std::nullopt, 0, 0);
    local_settings(R"({"inBrowsers": false, "zone": "auto"})");
    service_holds(R"({"settings":{"zone":"Europe/Paris"}})");
    start();
    run();
    // A run that takes the service's settings sends no PUT.
    EXPECT_EQ(system.http->calls(), std::vector<std::string>{std::string(kGet)});
    const Json merged = {{"inBrowsers", false}, {"zone", "Europe/Paris"}};
    EXPECT_EQ(core->state().settings(), merged);
    // The settings file is written pretty-printed with a two-space indent, while synced_json below
    // is compact.
    EXPECT_EQ(read_bytes(settings_file()),
              "{\n  \"inBrowsers\": false,\n  \"zone\": \"Europe/Paris\"\n}");
    const auto broadcast = shell.emissions_of("settings");
    ASSERT_EQ(broadcast.size(), 1u);
    EXPECT_EQ(broadcast[0].payload, merged);
    EXPECT_FALSE(broadcast[0].target);
    // synced_json holds the merged result rather than the raw answer, and is_dirty later compares
    // local settings against it.
    EXPECT_EQ(account().synced_json, R"({"inBrowsers":false,"zone":"Europe/Paris"})");
    EXPECT_EQ(account().synced_at, kNow);
    // Refreshing the sync record is not announced as an account change.
    EXPECT_TRUE(shell.emissions_of("account").empty());
    // Every request carries the account's token.
    for (const HttpRequest& request : system.http->requests())
        EXPECT_EQ(request.bearer_token, "tok");
}

TEST_F(SynchroniseTest, WhenTheServiceHoldsNothingTheLocalSettingsAreSent) {
    // Each body counts as the service holding nothing: a null settings field, a missing one, text
    // that is not JSON, and an array.
    for (const char* nothing : {R"({"settings":null})", R"({})", "not json", R"([1])"}) {
        SCOPED_TRACE(nothing);
        signed_in(std::nullopt, 0, 0);
        local_settings(R"({"theme":"dark","zone":"auto"})");
        service_holds(nothing);
        service_stores(R"({"settings":{"zone":"Asia/Tokyo","extra":1}})");
        start();
        run();
        // The local settings go out wrapped under a settings key.
        EXPECT_EQ(put_body(), Json({{"settings", {{"theme", "dark"}, {"zone", "auto"}}}}));
        EXPECT_EQ(*system.http->requests().back().json_body,
                  R"({"settings":{"theme":"dark","zone":"auto"}})");
        // The PUT answer's settings are laid over the local ones.
        EXPECT_EQ(core->state().settings(),
                  Json({{"extra", 1}, {"theme", "dark"}, {"zone", "Asia/Tokyo"}}));
        // Resetting the core and replacing the client keeps this pass's routes and requests out of
        // the next; bodies must then be refreshed to match the new client.
        core.reset();
        system.http = std::make_shared<testing::FakeHttpClient>();
        bodies = system.bodies();
    }
}

// puts says whether the run should send the local settings and take the PUT answer, or skip the
// PUT and take the GET answer.
TEST_F(SynchroniseTest, ChoosingBetweenSendingAndTaking) {
    struct Case {
        const char* name;
        std::optional<std::string> synced_json;
        std::uint64_t synced_at;
        std::uint64_t local_changed_at;
        bool puts;
    };
    const std::string local = R"({"zone":"auto"})";
    // Worked cases against local {"zone":"auto"}: recorded UTC with a change at 200 after a sync
    // at 100 differs and is newer, so it PUTs; recorded auto equals local, so it takes; a change
    // at 200 is not newer than a sync at 200; a synced_at of 0 never counts; a nullopt record with
    // a newer change PUTs.
    const Case cases[] = {
        {"changed since the last run", R"({"zone":"UTC"})", 100, 200, true},
        {"changed back to what was synchronised", local, 100, 200, false},
        {"no change since the last run", R"({"zone":"UTC"})", 200, 200, false},
        {"never synchronised", R"({"zone":"UTC"})", 0, 200, false},
        {"never recorded", std::nullopt, 100, 200, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signed_in(c.synced_json, c.synced_at, c.local_changed_at);
        local_settings(local);
        service_holds(R"({"settings":{"zone":"Europe/Rome"}})");
        service_stores(R"({"settings":{"zone":"auto"}})");
        start();
        run();
        EXPECT_EQ(put_body().has_value(), c.puts);
        // After a PUT the answer's zone of auto wins; otherwise the GET's Europe/Rome is merged
        // in.
        EXPECT_EQ(core->state().settings()["zone"], c.puts ? "auto" : "Europe/Rome");
        core.reset();
        system.http = std::make_shared<testing::FakeHttpClient>();
        bodies = system.bodies();
    }
}

// A 401 on the GET removes the account file and announces signedIn false once. It leaves the local
// settings untouched and broadcasts no settings.
TEST_F(SynchroniseTest, ARevokedTokenSignsOutWithOneAnnouncement) {
    signed_in(R"({"zone":"auto"})", 100, 0);
    local_settings(R"({"zone":"auto"})");
    service_holds(R"({"error":"unauthorised"})", 401);
    start();
    run();
    EXPECT_FALSE(std::filesystem::exists(account_file()));
    const auto announced = shell.emissions_of("account");
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0].payload, Json({{"signedIn", false}}));
    EXPECT_EQ(core->state().settings(), Json({{"zone", "auto"}}));
    EXPECT_TRUE(shell.emissions_of("settings").empty());
    // Only the GET went out: this sign-out sends neither a PUT nor a logout request.
    EXPECT_EQ(system.http->calls().size(), 1u);
}

TEST_F(SynchroniseTest, FailuresChangeNothing) {
    // This record is dirty (UTC against local auto, a change at 200 after a sync at 100), so the
    // cases that get past the GET go on to a PUT.
    const std::string record =
        serialise_account({"tok", "Ada", "a@b", R"({"zone":"UTC"})", 100, 200});
    struct Case {
        const char* name;
        // An unexpected string stands for a transport error; an HttpResponse stands for an answer
        // of any status. A 403 here is a plain failure and does not sign out as a 401 does.
        std::expected<HttpResponse, std::string> get;
        // Left unset for cases that fail before any PUT.
        std::optional<std::expected<HttpResponse, std::string>> put;
    };
    const Case cases[] = {
        {"GET 500", HttpResponse{500, R"({"settings":{"zone":"X"}})"}, std::nullopt},
        {"GET 403", HttpResponse{403, ""}, std::nullopt},
        {"no network", std::unexpected(std::string("Could not resolve host")), std::nullopt},
        {"PUT 500", HttpResponse{200, R"({"settings":null})"}, HttpResponse{500, ""}},
        {"PUT no network", HttpResponse{200, "{}"}, std::unexpected(std::string("timed out"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_bytes(account_file(), record);
        local_settings(R"({"zone":"auto"})");
        system.http->route(std::string(kGet), c.get);
        if (c.put) system.http->route(std::string(kPut), *c.put);
        start();
        run();
        EXPECT_EQ(read_bytes(account_file()), record);
        EXPECT_EQ(core->state().settings(), Json({{"zone", "auto"}}));
        // Empty changes means not even the account record was rewritten.
        EXPECT_TRUE(files.changes().empty());
        EXPECT_TRUE(shell.emissions().empty());
        // Only the core is reset; the same client is kept, and each case sets its own GET route,
        // plus a PUT route where it needs one.
        core.reset();
    }
}

// A change at 0 is not newer than the sync at 100, so the run takes the GET. Merging zone auto
// into settings that already hold it changes nothing, so only the record is replaced, with the new
// synced_json and time, and there is no settings write or broadcast.
TEST_F(SynchroniseTest, EqualSettingsOnlyRewriteTheRecord) {
    signed_in(R"({"old":true})", 100, 0);
    local_settings(R"({"theme":"dark","zone":"auto"})");
    service_holds(R"({"settings":{"zone":"auto"}})");
    start();
    run();
    EXPECT_EQ(files.changes(), std::vector<std::string>{"replace account.json"});
    EXPECT_TRUE(shell.emissions().empty());
    EXPECT_EQ(account().synced_json, R"({"theme":"dark","zone":"auto"})");
    EXPECT_EQ(account().synced_at, kNow);
}

// same_json tells 2 from 2.0, so merging in 2.0 counts as a change: it is stored as a float and
// broadcast.
TEST_F(SynchroniseTest, AnIntegerAndAFractionAreDifferentValues) {
    signed_in(std::nullopt, 0, 0);
    local_settings(R"({"size":2})");
    service_holds(R"({"settings":{"size":2.0}})");
    start();
    run();
    EXPECT_TRUE(core->state().settings()["size"].is_number_float());
    EXPECT_EQ(shell.emissions_of("settings").size(), 1u);
}

// Local settings that are an array, null or a number take nothing from the service's object. They
// stay as they are in compact form, are recorded as synced_json, and are not broadcast.
TEST_F(SynchroniseTest, LocalSettingsThatAreNoObjectStayAsTheyAre) {
    for (const char* local : {"[1,2]", "null", "42"}) {
        SCOPED_TRACE(local);
        signed_in(std::nullopt, 0, 0);
        local_settings(local);
        service_holds(R"({"settings":{"zone":"Europe/Paris"}})");
        start();
        run();
        EXPECT_EQ(to_compact_json(core->state().settings()), local);
        EXPECT_EQ(account().synced_json, local);
        EXPECT_TRUE(shell.emissions_of("settings").empty());
        core.reset();
    }
}

// Keys of the second object override or extend the first, and a second argument that is not an
// object leaves the first as it was. same_json ignores key order and treats a signed and an
// unsigned integer of equal value as equal. It separates an integer from a float, even nested, and
// a string from a number, and differing key sets are unequal.
TEST(SettingsMerge, RulesAndEquality) {
    EXPECT_EQ(merge_settings(Json{{"a", 1}, {"b", 2}}, Json{{"b", 3}, {"c", {{"d", 4}}}}),
              Json({{"a", 1}, {"b", 3}, {"c", {{"d", 4}}}}));
    EXPECT_EQ(merge_settings(Json{{"a", 1}}, Json::array({1})), Json({{"a", 1}}));
    EXPECT_EQ(merge_settings(Json{{"a", 1}}, nullptr), Json({{"a", 1}}));
    EXPECT_TRUE(same_json(Json::parse(R"({"a":[1,{"b":null}],"c":-1})"),
                          Json::parse(R"({"c":-1,"a":[1,{"b":null}]})")));
    EXPECT_TRUE(same_json(Json(std::uint64_t{5}), Json(std::int64_t{5})));
    EXPECT_FALSE(same_json(Json(1), Json(1.0)));
    EXPECT_FALSE(same_json(Json::parse(R"({"a":[1]})"), Json::parse(R"({"a":[1.0]})")));
    EXPECT_FALSE(same_json(Json::parse(R"({"a":1})"), Json::parse(R"({"a":1,"b":1})")));
    EXPECT_FALSE(same_json(Json::parse(R"({"a":1,"c":1})"), Json::parse(R"({"a":1,"b":1})")));
    EXPECT_FALSE(same_json(Json("1"), Json(1)));
}

// Dirty needs a synced_at other than 0, a local change newer than it, and local settings that
// differ from synced_json or have no record to compare with.
TEST(SettingsDirty, OnlyARecordedRunWithANewerDifferentLocalChange) {
    const auto dirty = [](std::optional<std::string> synced, std::uint64_t at,
                          std::uint64_t changed) {
        return is_dirty(Account{"t", "n", "e", std::move(synced), at, changed}, R"({"a":1})");
    };
    EXPECT_TRUE(dirty(R"({"a":2})", 1, 2));
    EXPECT_TRUE(dirty(std::nullopt, 1, 2));
    EXPECT_FALSE(dirty(R"({"a":1})", 1, 2));
    EXPECT_FALSE(dirty(R"({"a":2})", 2, 2));
    EXPECT_FALSE(dirty(R"({"a":2})", 0, 2));
}

TEST_F(SynchroniseTest, AChangeMadeDuringTheRunIsKeptAndSentByTheNextRun) {
    signed_in(R"({"zone":"auto"})", 100, 0);
    local_settings(R"({"zone":"auto"})");
    // The hook runs during the GET, so the user's change lands while the run is on the network.
    system.http->route(std::string(kGet),
                       HttpResponse{200, R"({"settings":{"zone":"Europe/Rome"}})"}, [this] {
                           core->set_settings(Json{{"zone", "Asia/Tokyo"}});
                       });
    service_stores(R"({"settings":{"zone":"Asia/Tokyo"}})");
    start();
    // The change and the record fall in the same millisecond: their time stamps alone would not
    // show the change as newer.
    run();
    // The mid-run change wins over the GET answer in the state, the file and the broadcast.
    EXPECT_EQ(core->state().settings(), Json({{"zone", "Asia/Tokyo"}}));
    EXPECT_EQ(read_bytes(settings_file()), "{\n  \"zone\": \"Asia/Tokyo\"\n}");
    const auto broadcast = shell.emissions_of("settings");
    ASSERT_EQ(broadcast.size(), 1u);
    EXPECT_EQ(broadcast[0].payload, Json({{"zone", "Asia/Tokyo"}}));
    // The record holds only the service's value, so the local Asia/Tokyo still differs from it.
    EXPECT_EQ(account().synced_json, R"({"zone":"Europe/Rome"})");

    // The change's own run, whatever the order of the time stamps, sends it.
    system.http->route(std::string(kGet),
                       HttpResponse{200, R"({"settings":{"zone":"Europe/Rome"}})"});
    // The same answer, now without the hook, meets a dirty local value, so this run PUTs it and
    // the PUT answer keeps it.
    run();
    EXPECT_EQ(put_body(), Json({{"settings", {{"zone", "Asia/Tokyo"}}}}));
    EXPECT_EQ(core->state().settings(), Json({{"zone", "Asia/Tokyo"}}));
}

// Three quick set_settings calls lead to one wait of 800 ms and one run. The change made inside
// that run's GET leads to a second wait and run.
TEST_F(SynchroniseTest, ABurstOfChangesIsSentOnceWithItsLastValueAndALaterOneByItsOwnRun) {
    signed_in(R"({"zone":"auto"})", 100, 0);
    local_settings(R"({"zone":"auto"})");
    bool changed_during_run = false;
    system.http->route(std::string(kGet), HttpResponse{200, R"({"settings":{"zone":"UTC"}})"}, [&] {
        // Once the first run is on the network.
        if (changed_during_run) return;
        changed_during_run = true;
        core->set_settings(Json{{"zone", "Africa/Cairo"}});
    });
    testing::CallRecorder puts;
    // Each PUT records the fake clock's time, so the test thread can wait for it.
    system.http->route(std::string(kPut), HttpResponse{200, R"({"settings":{}})"},
                       [&] { puts.record(clock.now()); });
    start();
    for (const char* zone : {"Asia/Tokyo", "Europe/Paris", "America/Lima"}) {
        call("set_settings", {{"value", {{"zone", zone}}}});
    }
    // Waits until the scheduled run sleeps on the fake clock before moving time on.
    ASSERT_TRUE(clock.wait_for_sleepers(1));
    clock.advance(800ms);
    ASSERT_TRUE(puts.wait_for(1));
    // The change made during that run waits for its own.
    ASSERT_TRUE(clock.wait_for_sleepers(1));
    clock.advance(800ms);
    ASSERT_TRUE(puts.wait_for(2));
    // Stopping first keeps any further run from adding sleeps or requests to what is checked.
    core->stop();

    // Two sleeps in all: the burst of three changes shared a single wait.
    EXPECT_EQ(clock.sleeps(), (std::vector<std::chrono::milliseconds>{800ms, 800ms}));
    EXPECT_EQ(system.http->calls(),
              (std::vector<std::string>{std::string(kGet), std::string(kPut), std::string(kGet),
                                        std::string(kPut)}));
    std::vector<Json> sent;
    for (const HttpRequest& request : system.http->requests()) {
        if (request.method == "PUT") sent.push_back(*parse_json(*request.json_body));
    }
    // The first PUT carries the burst's last value; the second carries the change made during the
    // first run.
    EXPECT_EQ(sent, (std::vector<Json>{{{"settings", {{"zone", "America/Lima"}}}},
                                       {{"settings", {{"zone", "Africa/Cairo"}}}}}));
    // Both PUT answers hold empty settings, so merging them keeps the last local value.
    EXPECT_EQ(core->state().settings(), Json({{"zone", "Africa/Cairo"}}));
}

TEST_F(SynchroniseTest, WindowsEndOnTheNewestValueWhenAChangeOvertakesTheBroadcast) {
    signed_in(std::nullopt, 0, 0);
    local_settings(R"({"zone":"auto"})");
    service_holds(R"({"settings":{"zone":"Europe/Rome"}})");
    bool stepped_in = false;
    // The user's change lands between the run's store and its broadcast.
    shell.before_emit_all = [&](std::string_view event, const Json& payload) {
        if (event == "settings" && payload["zone"] == "Europe/Rome" && !stepped_in) {
            stepped_in = true;
            core->set_settings(Json{{"zone", "Asia/Tokyo"}});
        }
    };
    start();
    run();
    const auto broadcast = shell.emissions_of("settings");
    ASSERT_FALSE(broadcast.empty());
    // Whatever came first, the last broadcast, the state and the file all end on the user's value.
    EXPECT_EQ(broadcast.back().payload, Json({{"zone", "Asia/Tokyo"}}));
    EXPECT_EQ(core->state().settings(), Json({{"zone", "Asia/Tokyo"}}));
    EXPECT_EQ(read_bytes(settings_file()), "{\n  \"zone\": \"Asia/Tokyo\"\n}");
}

// Applying the service's settings broadcasts once, but it leaves local_changed_at at 0 and no wait
// was ever scheduled, so it does not count as a local change.
TEST_F(SynchroniseTest, TheRunsOwnChangeSchedulesNoFurtherRun) {
    signed_in(std::nullopt, 0, 0);
    local_settings(R"({"zone":"auto"})");
    service_holds(R"({"settings":{"zone":"Europe/Rome"}})");
    start();
    run();
    ASSERT_EQ(shell.emissions_of("settings").size(), 1u);
    core->stop();
    EXPECT_TRUE(clock.sleeps().empty());
    EXPECT_EQ(account().local_changed_at, 0u);
}

// Online or not, sign_out answers null and sends a logout POST with the token. It then removes the
// account file, announces signedIn false and keeps the local settings; a failed POST does not
// block any of this.
TEST_F(SynchroniseTest, SignOutTellsTheServiceAndForgetsTheAccountEvenOffline) {
    for (const bool online : {true, false}) {
        SCOPED_TRACE(online);
        signed_in(std::nullopt, 0, 0);
        local_settings(R"({"zone":"auto"})");
        if (online) {
            system.http->route("POST /api/auth/logout", HttpResponse{204, ""});
        } else {
            system.http->route("POST /api/auth/logout", std::unexpected(std::string("offline")));
        }
        start();
        EXPECT_EQ(call_and_wait("sign_out"), Json(nullptr));
        const auto logout = system.http->requests().back();
        EXPECT_EQ(logout.method, "POST");
        EXPECT_EQ(logout.url, "https://account.test/api/auth/logout");
        EXPECT_EQ(logout.bearer_token, "tok");
        EXPECT_FALSE(std::filesystem::exists(account_file()));
        EXPECT_EQ(shell.emissions_of("account").back().payload, Json({{"signedIn", false}}));
        EXPECT_EQ(core->state().settings(), Json({{"zone", "auto"}}));
        core.reset();
    }
}

// With no account file written, account_sync answers null without any request or emission.
TEST_F(SynchroniseTest, SignedOutARunDoesNothing) {
    start();
    EXPECT_EQ(call_and_wait("account_sync"), Json(nullptr));
    EXPECT_TRUE(system.http->requests().empty());
    EXPECT_TRUE(shell.emissions().empty());
}

}  // namespace
}  // namespace marlowen
