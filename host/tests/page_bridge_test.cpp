/*
 * Tests the host's half of the page bridge without a web view. parse_page_call turns message text
 * into an id, a command and an argument object, or into a CallFault that keeps the id only when it
 * could read one. reply_message and event_message build the compact JSON the host sends back.
 * handle_page_message connects these: it parses the message, answers a bad call that has an id
 * without running it, drops one with no id, and otherwise dispatches with a Reply callback whose
 * later answer carries the call's id. The core-backed cases add the per-window command table and
 * the core's own argument checks, observed through the recording shell and desktop.
 */
#include "app/page_bridge.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/account_origin.hpp"
#include "app/window_commands.hpp"
#include "support/bridge_contract.hpp"
#include "support/core_fixture.hpp"

namespace marlowen {
namespace {

TEST(PageCalls, ReadIdCommandAndArguments) {
    const auto call = parse_page_call(R"({"id":7,"cmd":"place_card","args":{"w":40,"h":40}})");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->id, 7u);
    EXPECT_EQ(call->command, "place_card");
    EXPECT_EQ(call->args, (Json{{"w", 40}, {"h", 40}}));

    // No arguments, or null, is an empty argument object.
    for (const char* message :
         {R"({"id":0,"cmd":"version"})", R"({"id":1,"cmd":"quit","args":null})"}) {
        const auto bare = parse_page_call(message);
        ASSERT_TRUE(bare) << message;
        EXPECT_EQ(bare->args, Json::object()) << message;
    }
    // 9007199254740991 is 2^53−1, JavaScript's largest safe integer. It is the largest id accepted
    // and equals kMaxCallId, while one more is refused below as NoId.
    const auto largest = parse_page_call(R"({"id":9007199254740991,"cmd":"version"})");
    ASSERT_TRUE(largest);
    EXPECT_EQ(largest->id, kMaxCallId);
}

TEST(PageCalls, RefusalsAreAnsweredOnlyWhenTheyCarryAnId) {
    struct Case {
        std::string message;
        CallFault fault;
        std::optional<std::uint64_t> id;
    };
    // Two hundred nested arrays exceed the depth the reader accepts, so the whole message is
    // Unreadable and even its leading id is not reported.
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    // Unreadable and NoId cases carry no id, so nobody can be answered: text that is not JSON or
    // not an object, or a missing, negative, fractional, string or too-large id. Malformed cases
    // have a usable id, so the page can be told.
    const std::vector<Case> cases = {
        {"", CallFault::Unreadable, std::nullopt},
        {"{\"id\":1,", CallFault::Unreadable, std::nullopt},
        {R"([1,"version",{}])", CallFault::Unreadable, std::nullopt},
        {R"("version")", CallFault::Unreadable, std::nullopt},
        {R"({"id":1,"cmd":"js_log","args":{"msg":)" + deep + "}}", CallFault::Unreadable,
         std::nullopt},
        {R"({"cmd":"version"})", CallFault::NoId, std::nullopt},
        {R"({"id":-1,"cmd":"version"})", CallFault::NoId, std::nullopt},
        {R"({"id":1.5,"cmd":"version"})", CallFault::NoId, std::nullopt},
        {R"({"id":"1","cmd":"version"})", CallFault::NoId, std::nullopt},
        {R"({"id":9007199254740992,"cmd":"version"})", CallFault::NoId, std::nullopt},
        {R"({"id":3})", CallFault::Malformed, 3},
        {R"({"id":4,"cmd":12})", CallFault::Malformed, 4},
        {R"({"id":5,"cmd":"place_card","args":[1,2]})", CallFault::Malformed, 5},
        {R"({"id":6,"cmd":"js_log","args":"hello"})", CallFault::Malformed, 6},
    };
    for (const Case& c : cases) {
        const auto call = parse_page_call(c.message);
        ASSERT_FALSE(call) << c.message;
        EXPECT_EQ(call.error().fault, c.fault) << c.message;
        EXPECT_EQ(call.error().id, c.id) << c.message;
    }
}

TEST(PageCalls, AnOversizedMessageIsRefusedUnread) {
    // The text alone is kMaxWebMessageBytes long, so the framing pushes the message over the
    // limit. It is refused as Oversized before parsing, which is why its readable id is not
    // reported.
    std::string message = R"({"id":1,"cmd":"write_clipboard","args":{"text":")";
    message += std::string(kMaxWebMessageBytes, 'x');
    message += "\"}}";
    const auto call = parse_page_call(message);
    ASSERT_FALSE(call);
    EXPECT_EQ(call.error().fault, CallFault::Oversized);
    EXPECT_FALSE(call.error().id);
}

TEST(HostMessages, RepliesAndEventsAreCompactJson) {
    EXPECT_EQ(reply_message(3, Json(nullptr)), R"({"id":3,"ok":null})");
    // Json objects come out with sorted keys, so {"b","a"} is written a before b, and an error
    // reply puts "err" before "id".
    EXPECT_EQ(reply_message(4, Json{{"b", 1}, {"a", 2}}), R"({"id":4,"ok":{"a":2,"b":1}})");
    EXPECT_EQ(reply_message(5, std::unexpected(std::string("no \"clipboard\""))),
              R"({"err":"no \"clipboard\"","id":5})");

    // The payload's text is kept as given, members in their own order.
    OrderedJson selection;
    selection["text"] = "1730793600";
    selection["anchor"] = {{"x", 1}};
    // The payload is handed over as already-serialized text and inserted as is, so the
    // OrderedJson's order of text then anchor survives.
    EXPECT_EQ(event_message("selection", to_compact_json(selection)),
              R"({"event":"selection","payload":{"text":"1730793600","anchor":{"x":1}}})");
    // The event name is escaped as a JSON string, so its quote cannot end the string early.
    EXPECT_EQ(event_message("a\"b", "null"), R"({"event":"a\"b","payload":null})");
    EXPECT_TRUE(parse_json(event_message("popup-view", to_compact_json(Json("main")))));
}

// A dispatcher that keeps each reply to call it later, as the account commands do.
struct HeldReplies {
    std::vector<std::pair<std::string, Reply>> calls;
    Dispatch dispatch() {
        return [this](std::string_view command, const Json&, Reply reply) {
            calls.emplace_back(std::string(command), std::move(reply));
        };
    }
};

TEST(PageMessageHandling, EachReplyCarriesTheIdOfItsOwnCallWhateverOrderTheyFinishIn) {
    HeldReplies held;
    std::vector<std::string> sent;
    const SendToPage send = [&](std::string message) { sent.push_back(std::move(message)); };
    handle_page_message(R"({"id":1,"cmd":"sign_in"})", held.dispatch(), send);
    handle_page_message(R"({"id":2,"cmd":"account_sync"})", held.dispatch(), send);
    ASSERT_EQ(held.calls.size(), 2u);
    // Nothing is sent until a held Reply is called.
    EXPECT_TRUE(sent.empty());

    // The second call finishes first, so its reply goes out first, and each reply still carries
    // its own call's id.
    held.calls[1].second(Json(true));
    held.calls[0].second(std::unexpected(std::string("cancelled")));
    EXPECT_EQ(sent,
              (std::vector<std::string>{R"({"id":2,"ok":true})", R"({"err":"cancelled","id":1})"}));
}

TEST(PageMessageHandling, AMalformedCallIsAnsweredWithoutRunningAndOneWithoutIdIsDropped) {
    HeldReplies held;
    std::vector<std::string> sent;
    const SendToPage send = [&](std::string message) { sent.push_back(std::move(message)); };
    // An array where the argument object belongs is answered with the fixed "malformed command"
    // text and id 8, and is never dispatched. The call without an id and the non-JSON text send
    // nothing at all.
    handle_page_message(R"({"id":8,"cmd":"place_card","args":[1]})", held.dispatch(), send);
    handle_page_message(R"({"cmd":"quit"})", held.dispatch(), send);
    handle_page_message("not json", held.dispatch(), send);
    EXPECT_TRUE(held.calls.empty());
    EXPECT_EQ(sent, (std::vector<std::string>{R"({"err":"malformed command","id":8})"}));
}

class PageMessagesToTheCore : public testing::CoreTest {};

// The function both backends hand their pages' messages to; each backend's own test sends the
// same cases through its web view.
TEST_F(PageMessagesToTheCore, EveryBridgeAnswersACallAMalformedCallAndAnUnknownCommandAlike) {
    HostCore& host = start();
    for (const auto& c : testing::bridge_contract_cases()) {
        std::vector<std::string> sent;
        // For each contract case, handle_page_message returns true and sends exactly one reply,
        // which must match the case's expected JSON.
        EXPECT_TRUE(handle_page_message(c.message, host, "card", [&](std::string message) {
            sent.push_back(std::move(message));
        })) << c.what;
        ASSERT_EQ(sent.size(), 1u) << c.what;
        EXPECT_EQ(parse_json(sent[0]), c.reply) << c.what;
    }
    // A message without an id is dropped; a channel that must answer it gives an error no call
    // waits for.
    std::vector<std::string> sent;
    // A message without an id returns false and sends nothing. refused_message is the id-less
    // answer for a channel that must reply to every message.
    EXPECT_FALSE(handle_page_message(R"({"cmd":"quit"})", host, "popup",
                                     [&](std::string message) { sent.push_back(message); }));
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(parse_json(refused_message()), (Json{{"err", "malformed command"}}));
    // No contract case caused any call on the recording shell.
    EXPECT_TRUE(shell.calls().empty());
}

TEST_F(PageMessagesToTheCore, ArgumentsTheCommandCannotUseAreRejectedThroughTheCoresTable) {
    HostCore& host = start();
    std::vector<std::string> sent;
    // A string "40" where w must be a number is rejected by the core's argument table. The reply
    // keeps id 3 and carries "err", and no shell call happens, so no card is placed.
    handle_page_message(
        R"({"id":3,"cmd":"place_card","args":{"w":"40","h":40,"anchor":[0,0,1,1]}})", host, "card",
        [&](std::string message) { sent.push_back(std::move(message)); });
    ASSERT_EQ(sent.size(), 1u);
    const auto reply = parse_json(sent[0]);
    ASSERT_TRUE(reply && reply->contains("err")) << sent[0];
    EXPECT_EQ((*reply)["id"], 3);
    EXPECT_TRUE(shell.calls().empty());
}

// Each window's page reaches only the commands it uses; the others are refused before the core
// sees them, as if they did not exist for that page.
TEST_F(PageMessagesToTheCore, EachWindowCallsOnlyItsOwnCommands) {
    HostCore& host = start();
    struct Case {
        const char* label;
        const char* command;
        bool allowed;
    };
    // A label outside the table, such as "elsewhere", is allowed nothing, not even a command every
    // page uses.
    const Case cases[] = {
        {"card", "get_settings", true},
        {"card", "place_card", true},
        {"card", "open_popup", true},
        {"card", "quit", false},
        {"card", "open_url", false},
        {"card", "sign_in", false},
        {"popup", "quit", true},
        {"popup", "sign_out", true},
        {"popup", "write_clipboard", true},
        {"popup", "place_card", false},
        {"popup", "ax_granted", false},
        {"popup", "install_desktop_helper", true},
        {"card", "install_desktop_helper", false},
        {"welcome", "ax_granted", true},
        {"welcome", "open_popup", true},
        {"welcome", "set_autostart", false},
        {"welcome", "account_sync", false},
        {"elsewhere", "get_settings", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(window_may_call(c.label, c.command), c.allowed) << c.label << " " << c.command;
    }
    // The card's page asking to quit, open a page or sign in: refused, and nothing happens.
    for (const char* command : {"quit", "open_url", "set_autostart"}) {
        std::vector<std::string> sent;
        handle_page_message(std::string(R"({"id":5,"cmd":")") + command +
                                R"(","args":{"url":"https://www.ostravel.dev/","on":true}})",
                            host, "card", [&](std::string message) { sent.push_back(message); });
        ASSERT_EQ(sent.size(), 1u) << command;
        EXPECT_EQ(parse_json(sent[0]),
                  (Json{{"id", 5}, {"err", *window_call_refusal("card", command)}}));
    }
    EXPECT_FALSE(shell.exit_status());
    EXPECT_TRUE(desktop.opened_urls.empty());
    EXPECT_FALSE(desktop.autostart);
    // A command that is merely not allowed is refused with the same text as an unknown one, so a
    // page cannot tell the two apart.
    EXPECT_EQ(*window_call_refusal("popup", "no_such_command"),
              unknown_command_text("no_such_command"));
}

TEST(BridgeScript, CarriesTheHostsOwnLimitAndAccountService) {
    // The script embeds the host's own message limit and account origin as constants. The origin
    // is written as a compact JSON string, so it is quoted and escaped like any JavaScript string
    // literal.
    const std::string_view script = bridge_script();
    EXPECT_NE(script.find("const LIMIT = " + std::to_string(kMaxWebMessageBytes) + ";"),
              std::string_view::npos);
    EXPECT_NE(script.find("const ACCOUNT_BASE = " +
                          to_compact_json(Json(std::string(account_origin()))) + ";"),
              std::string_view::npos);
}

TEST(AccountBase, PagesMayOpenTheMakersSiteAndTheAccountService) {
    struct Case {
        const char* url;
        const char* base;
        bool allowed;
    };
    // The maker's site is allowed whatever the base. A base URL must be followed by a path, so the
    // bare origin without "/" is refused, as are a longer host, another port and plain http. A
    // base with a port must match in full, so port 4731 does not pass for 47317.
    const Case cases[] = {
        {"https://www.ostravel.dev/account/marlowen", "https://accounts.example.com", true},
        {"https://accounts.example.com/account/marlowen", "https://accounts.example.com", true},
        {"https://accounts.example.com/", "https://accounts.example.com", true},
        {"https://accounts.example.com", "https://accounts.example.com", false},
        {"https://accounts.example.com.evil.example/", "https://accounts.example.com", false},
        {"https://accounts.example.com:8443/", "https://accounts.example.com", false},
        {"http://accounts.example.com/", "https://accounts.example.com", false},
        {"https://127.0.0.1:47317/account/marlowen", "https://127.0.0.1:47317", true},
        {"https://127.0.0.1:4731/account/marlowen", "https://127.0.0.1:47317", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(may_open_from_page(c.url, c.base), c.allowed) << c.url << " on " << c.base;
    }
}

}  // namespace
}  // namespace marlowen
