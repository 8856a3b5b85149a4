/*
 * Tests how the host reads a page's call and writes back to it. parse_page_call turns text into an
 * id, a command and an argument object, or into a fault that keeps the id only when there is one
 * to answer. reply_message and event_message write compact JSON. handle_page_message parses a
 * call, hands it to a Dispatch with a Reply callback and sends whatever that callback gets through
 * SendToPage, even when the reply comes later. The last tests run calls through a started core and
 * check that the page script refuses at the host's size limit.
 */
#include "app/web_message.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    // 9007199254740991 is 2^53−1, the largest integer a double holds exactly; one more is refused
    // as NoId below.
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
    // 200 nested arrays inside the arguments make the whole text Unreadable, with no id, even
    // though a valid id comes first.
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    // Unreadable and NoId faults carry no id, so no reply can name the call; Malformed faults keep
    // the parsed id (3 to 6) so the call can be answered.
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
    std::string message = R"({"id":1,"cmd":"write_clipboard","args":{"text":")";
    // The text field alone is kMaxWebMessageBytes long, so the whole message is over the limit;
    // its id is not returned because the message is refused before it is parsed.
    message += std::string(kMaxWebMessageBytes, 'x');
    message += "\"}}";
    const auto call = parse_page_call(message);
    ASSERT_FALSE(call);
    EXPECT_EQ(call.error().fault, CallFault::Oversized);
    EXPECT_FALSE(call.error().id);
}

TEST(HostMessages, RepliesAndEventsAreCompactJson) {
    EXPECT_EQ(reply_message(3, Json(nullptr)), R"({"id":3,"ok":null})");
    // Json sorts members by key, so "a" is written before "b" and "err" before "id".
    EXPECT_EQ(reply_message(4, Json{{"b", 1}, {"a", 2}}), R"({"id":4,"ok":{"a":2,"b":1}})");
    EXPECT_EQ(reply_message(5, std::unexpected(std::string("no \"clipboard\""))),
              R"({"err":"no \"clipboard\"","id":5})");

    // The payload's text is kept as given, members in their own order.
    OrderedJson selection;
    // OrderedJson keeps insertion order, and a string of digits stays a quoted string.
    selection["text"] = "1730793600";
    selection["anchor"] = {{"x", 1}};
    EXPECT_EQ(event_message("selection", to_compact_json(selection)),
              R"({"event":"selection","payload":{"text":"1730793600","anchor":{"x":1}}})");
    EXPECT_EQ(event_message("a\"b", "null"), R"({"event":"a\"b","payload":null})");
    EXPECT_TRUE(parse_json(event_message("popup-view", to_compact_json(Json("main")))));
}

// A dispatcher that keeps each reply to call it later, as the account commands do.
struct HeldReplies {
    std::vector<std::pair<std::string, Reply>> calls;
    // The lambda captures this, so the HeldReplies must outlive every Dispatch it returns and
    // every Reply it holds.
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
    // Nothing is sent while the replies are only held.
    EXPECT_TRUE(sent.empty());

    // Call 2 finishes first, so its reply is sent first, and each reply still carries the id of
    // its own call.
    held.calls[1].second(Json(true));
    held.calls[0].second(std::unexpected(std::string("cancelled")));
    EXPECT_EQ(sent,
              (std::vector<std::string>{R"({"id":2,"ok":true})", R"({"err":"cancelled","id":1})"}));
}

TEST(PageMessageHandling, AMalformedCallIsAnsweredWithoutRunningAndOneWithoutIdIsDropped) {
    HeldReplies held;
    std::vector<std::string> sent;
    const SendToPage send = [&](std::string message) { sent.push_back(std::move(message)); };
    // Arguments given as an array make this call Malformed; it is answered with id 8 but never
    // dispatched. The call with no id and the unreadable text are dropped without any reply.
    handle_page_message(R"({"id":8,"cmd":"place_card","args":[1]})", held.dispatch(), send);
    handle_page_message(R"({"cmd":"quit"})", held.dispatch(), send);
    handle_page_message("not json", held.dispatch(), send);
    EXPECT_TRUE(held.calls.empty());
    EXPECT_EQ(sent, (std::vector<std::string>{R"({"err":"malformed command","id":8})"}));
}

class PageMessagesToTheCore : public testing::CoreTest {};

TEST_F(PageMessagesToTheCore, CommandsRunAndRejectThroughTheCoresTable) {
    HostCore& host = start();
    const Dispatch dispatch = [&host](std::string_view command, const Json& args, Reply reply) {
        host.invoke(command, args, std::move(reply));
    };
    std::vector<std::string> sent;
    const SendToPage send = [&](std::string message) { sent.push_back(std::move(message)); };

    handle_page_message(R"({"id":1,"cmd":"version"})", dispatch, send);
    handle_page_message(R"({"id":2,"cmd":"no_such_command"})", dispatch, send);
    // "w" is a string here, which the core's table rejects, like the unknown command, so each
    // sends an err reply whose id is its position plus one.
    handle_page_message(
        R"({"id":3,"cmd":"place_card","args":{"w":"40","h":40,"anchor":[0,0,1,1]}})", dispatch,
        send);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], R"({"id":1,"ok":"0.1.2"})");
    for (std::size_t i = 1; i < 3; ++i) {
        const auto reply = parse_json(sent[i]);
        ASSERT_TRUE(reply && reply->contains("err")) << sent[i];
        EXPECT_EQ((*reply)["id"], i + 1);
    }
    // None of the three calls reached shell.
    EXPECT_TRUE(shell.calls().empty());
}

TEST(BridgeScript, RefusesOversizedCallsAtTheHostsOwnLimit) {
    const std::string_view script = web_message_bridge_script();
    // The script must contain the exact declaration "const LIMIT = <kMaxWebMessageBytes>;", so the
    // page refuses the same sizes the host does.
    EXPECT_NE(script.find("const LIMIT = " + std::to_string(kMaxWebMessageBytes) + ";"),
              std::string_view::npos);
}

}  // namespace
}  // namespace marlowen
