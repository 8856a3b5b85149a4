/*
 * Drives the core's command dispatch through CoreTest's call. Each test checks a command's JSON
 * answer, its effect on the fake shell, desktop and files, and how bad input is rejected. Each
 * test starts the core in SetUp before calling anything. A rejection is an error string.
 * expect_rejected also checks that a rejected call left the settings, the card state, the shell
 * and the files untouched.
 */
#include <gtest/gtest.h>

#include <limits>

#include "app/identity.hpp"
#include "support/core_fixture.hpp"

namespace marlowen {
namespace {

using testing::CoreTest;
using testing::read_bytes;

// SetUp calls start, so each test begins with a running core; the tests then inspect the fakes the
// fixture exposes (shell, desktop, files).
class CommandsTest : public CoreTest {
  protected:
    void SetUp() override { start(); }

    // A rejection that names the command and the key, after which nothing happened.
    void expect_rejected(std::string_view command, const Json& args, std::string_view key) {
        // The settings are captured before the call so they can be compared afterwards: a rejected
        // command must not change them.
        const auto settings = core->state().settings();
        const auto result = call(command, args);
        ASSERT_FALSE(result) << command << " accepted " << args.dump();
        // The message must name the command and the key, the key wrapped in backticks, so a
        // rejection points at the offending argument.
        EXPECT_NE(result.error().find(std::string(command)), std::string::npos) << result.error();
        EXPECT_NE(result.error().find("`" + std::string(key) + "`"), std::string::npos)
            << result.error();
        // Nothing reached the shell, nothing was emitted or written to disk, and the card stayed
        // hidden.
        EXPECT_TRUE(shell.calls().empty()) << command << " " << args.dump();
        EXPECT_TRUE(shell.emissions().empty()) << command << " " << args.dump();
        EXPECT_TRUE(files.changes().empty()) << command << " " << args.dump();
        EXPECT_EQ(core->state().settings(), settings);
        EXPECT_FALSE(core->state().card_shown());
    }
};

TEST_F(CommandsTest, UnknownCommandsAreRejectedByName) {
    // Names match exactly: a near miss, another letter case, the empty name and a trailing space
    // are all unknown, and the error quotes the name back in backticks.
    for (const char* name : {"get_setting", "GET_SETTINGS", "", "get_settings "}) {
        const auto result = call(name);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), "unknown command `" + std::string(name) + "`");
    }
}

TEST_F(CommandsTest, SmallCommands) {
    EXPECT_EQ(call("version"), Json(std::string(kVersion)));
    EXPECT_EQ(call("ax_status"), Json(true));
    // ax_status is asked twice to show it answers the same each time.
    EXPECT_EQ(call("ax_status"), Json(true));
    EXPECT_EQ(call("open_ax_settings"), Json(nullptr));
    EXPECT_EQ(call("ax_granted"), Json(nullptr));
    // These four calls together start the desktop watcher exactly once.
    EXPECT_EQ(desktop.watcher_starts, 1);
    EXPECT_EQ(call("popup_view"), Json("main"));
    // None of these small commands calls into the shell.
    EXPECT_TRUE(shell.calls().empty());
}

TEST_F(CommandsTest, JsLogIsAcceptedAndDiscarded) {
    // The start line is written first so the log holds something; js_log must then leave both the
    // log file and the change list as they were.
    core->write_start_line();
    const auto log =
        read_bytes(dir.path() / "data" / "dev.ostravel.marlowen" / "logs" / "marlowen.log");
    const auto changes = files.changes().size();
    EXPECT_EQ(call("js_log", {{"msg", "TypeError: x is undefined"}}), Json(nullptr));
    EXPECT_EQ(files.changes().size(), changes);
    EXPECT_EQ(read_bytes(dir.path() / "data" / "dev.ostravel.marlowen" / "logs" / "marlowen.log"),
              log);
}

TEST_F(CommandsTest, QuitExitsWithStatusZero) {
    call("quit");
    EXPECT_EQ(shell.exit_status(), 0);
}

TEST_F(CommandsTest, HidePopupHidesItWhenItExists) {
    shell.set_window("popup", {.visible = true});
    EXPECT_EQ(call("hide_popup"), Json(nullptr));
    EXPECT_FALSE(shell.window("popup").visible);
    shell.remove_window("popup");
    // hide_popup answers null even after the popup window has been removed.
    EXPECT_EQ(call("hide_popup"), Json(nullptr));
}

TEST_F(CommandsTest, WriteClipboardRejectsWithTheFacilitysText) {
    EXPECT_EQ(call("write_clipboard", {{"text", "1700000000"}}), Json(nullptr));
    EXPECT_EQ(desktop.clipboard, std::vector<std::string>{"1700000000"});
    // When the clipboard facility reports an error, that text becomes the rejection unchanged.
    desktop.clipboard_error = "the clipboard is held by another program";
    const auto result = call("write_clipboard", {{"text", "x"}});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "the clipboard is held by another program");
}

TEST_F(CommandsTest, AnExceptionFromAFacilityBecomesARejection) {
    // A throwing facility becomes the generic rejection text. The following version call shows the
    // core keeps answering afterwards.
    desktop.clipboard_throws = true;
    const auto result = call("write_clipboard", {{"text", "x"}});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "the command failed");
    EXPECT_EQ(call("version"), Json(std::string(kVersion)));
}

TEST_F(CommandsTest, OpenUrlOpensOnlyTheMakersPages) {
    // Only addresses starting exactly with this prefix are opened. A refused address still answers
    // null and opens nothing, so the refused ones and the accepted ones look alike to the caller.
    const std::string prefix = "https://www.ostravel.dev/";
    const char* const refused[] = {
        "http://www.ostravel.dev/account/marlowen",   // the unencrypted scheme
        "HTTPS://WWW.OSTRAVEL.DEV/account/marlowen",  // other letter case
        "https://www.ostravel.dev",                   // 24 characters
        "https://www.ostravel.dev.example.com/",      // another host that starts alike
        "https://www.ostravel.dev@example.com/",
        "file:///etc/passwd",
        "",
    };
    for (const char* url : refused) EXPECT_EQ(call("open_url", {{"url", url}}), Json(nullptr));
    EXPECT_TRUE(desktop.opened_urls.empty());
    EXPECT_EQ(call("open_url", {{"url", prefix + "account/marlowen"}}), Json(nullptr));
    EXPECT_EQ(call("open_url", {{"url", prefix}}), Json(nullptr));
    EXPECT_EQ(desktop.opened_urls, (std::vector<std::string>{prefix + "account/marlowen", prefix}));
}

TEST_F(CommandsTest, AutostartFollowsTheFacility) {
    EXPECT_EQ(call("autostart_status"), Json(nullptr));  // the facility cannot tell
    // Once autostart has been set, autostart_status reports the facility's state in both
    // directions.
    EXPECT_EQ(call("set_autostart", {{"on", true}}), Json(nullptr));
    EXPECT_EQ(call("autostart_status"), Json(true));
    EXPECT_EQ(call("set_autostart", {{"on", false}}), Json(nullptr));
    EXPECT_EQ(call("autostart_status"), Json(false));
}

TEST_F(CommandsTest, MalformedArgumentsAreRejectedNamingCommandAndKey) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A well-formed anchor object; the cases below vary one argument at a time around it.
    const Json anchor = {{"x", 1}, {"y", 2}, {"w", 3}, {"h", 4}};
    struct Case {
        const char* command;
        Json args;
        const char* key;
    };
    // Each case leaves out a required key, gives it the wrong JSON type, or gives an anchor of the
    // wrong shape. The third field is the key the error must name, e.g. an anchor array of three
    // numbers is rejected under "anchor".
    const Case cases[] = {
        {"set_settings", Json::object(), "value"},
        {"set_settings", nullptr, "value"},
        {"set_settings", Json::array({1}), "value"},
        {"set_settings", {{"Value", 1}}, "value"},
        {"place_card", {{"h", 10}, {"anchor", anchor}}, "w"},
        {"place_card", {{"w", "400"}, {"h", 10}, {"anchor", anchor}}, "w"},
        {"place_card", {{"w", nullptr}, {"h", 10}, {"anchor", anchor}}, "w"},
        {"place_card", {{"w", true}, {"h", 10}, {"anchor", anchor}}, "w"},
        {"place_card", {{"w", 400}, {"h", {10}}, {"anchor", anchor}}, "h"},
        {"place_card", {{"w", 400}, {"h", 10}}, "anchor"},
        {"place_card", {{"w", 400}, {"h", 10}, {"anchor", "1,2,3,4"}}, "anchor"},
        {"place_card", {{"w", 400}, {"h", 10}, {"anchor", {1, 2, 3}}}, "anchor"},
        {"place_card", {{"w", 400}, {"h", 10}, {"anchor", {1, 2, 3, 4, true, 6}}}, "anchor"},
        {"place_card", {{"w", 400}, {"h", 10}, {"anchor", {1, 2, "3", 4}}}, "anchor"},
        {"place_card", {{"w", 400}, {"h", 10}, {"anchor", {1, 2, 3, 4, 1}}}, "anchor"},
        {"place_card",
         {{"w", 400}, {"h", 10}, {"anchor", {{"x", 1}, {"y", 2}, {"w", 3}}}},
         "anchor"},
        {"place_card",
         {{"w", 400}, {"h", 10}, {"anchor", {{"x", 1}, {"y", 2}, {"w", 3}, {"h", nullptr}}}},
         "anchor"},
        {"place_card",
         {{"w", 400},
          {"h", 10},
          {"anchor", {{"x", 1}, {"y", 2}, {"w", 3}, {"h", 4}, {"physical", "yes"}}}},
         "anchor"},
        {"place_card",
         {{"w", 400},
          {"h", 10},
          {"anchor", {{"x", 1}, {"y", 2}, {"w", 3}, {"h", 4}, {"known", 0}}}},
         "anchor"},
        {"place_card", {{"w", 400}, {"h", 10}, {"anchor", anchor}, {"pill", 1}}, "pill"},
        {"place_card", {{"w", 400}, {"h", 10}, {"anchor", anchor}, {"pill", "true"}}, "pill"},
        {"resize_card", {{"w", 400}, {"h", "tall"}, {"anchor", anchor}}, "h"},
        {"resize_card", {{"w", nan}, {"anchor", anchor}}, "h"},
        {"open_popup", {{"view", 1}}, "view"},
        {"open_popup", {{"view", {"settings"}}}, "view"},
        {"write_clipboard", Json::object(), "text"},
        {"write_clipboard", {{"text", 5}}, "text"},
        {"open_url", {{"url", {{"href", "x"}}}}, "url"},
        {"set_autostart", {{"on", "true"}}, "on"},
        {"set_autostart", {{"on", 1}}, "on"},
        {"set_autostart", Json::object(), "on"},
        {"js_log", Json::object(), "msg"},
        {"js_log", {{"msg", 3}}, "msg"},
    };
    // Beyond the per-case checks, the clipboard stays empty and autostart stays off after all the
    // rejections.
    for (const Case& c : cases) expect_rejected(c.command, c.args, c.key);
    EXPECT_TRUE(desktop.clipboard.empty());
    EXPECT_FALSE(desktop.autostart);
}

TEST_F(CommandsTest, CommandsWithoutArgumentsIgnoreWhateverTheyAreGiven) {
    // Null, an array, a string and an unrelated object are all ignored by commands that take no
    // arguments.
    for (const Json& args : {Json(nullptr), Json::array({1, 2}), Json("x"), Json({{"a", 1}})}) {
        EXPECT_EQ(call("version", args), Json(std::string(kVersion)));
        EXPECT_EQ(call("hide_card", args), Json(nullptr));
        // get_settings answers an empty object because nothing has set the settings in this test.
        EXPECT_EQ(call("get_settings", args), Json::object());
    }
}

// The status follows the account file on each call: no file means signed out, a file gives the
// email and name, and removing it signs out again.
TEST_F(CommandsTest, AccountStatusReadsTheFileAfresh) {
    EXPECT_EQ(call("account_status"), Json({{"signedIn", false}}));
    sign_in_on_disk();
    const auto status = call("account_status");
    ASSERT_TRUE(status);
    // The dump is compared as text, with the keys in the order the dump writes them.
    EXPECT_EQ(status->dump(), R"({"email":"ada@example.com","name":"Ada","signedIn":true})");
    std::filesystem::remove(account_file());
    EXPECT_EQ(call("account_status"), Json({{"signedIn", false}}));
}

}  // namespace
}  // namespace marlowen
