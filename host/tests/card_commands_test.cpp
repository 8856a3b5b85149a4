/*
 * Tests the card window commands: place_card sizes and positions the card beside the page's
 * selection anchor and shows it on top, resize_card repositions it only while shown, hide_card
 * hides it, and card_keyboard lets it take the keyboard. Positions are checked against worked
 * examples on a 1920 × 1080 monitor with a 1040-high work area and a second monitor at scale 1.5.
 * The global shortcut and the card's close request interact with the same card_shown flag. Every
 * check reads the fake shell's recorded calls and window state after SetUp has given it one
 * monitor and started the core.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/card_window.hpp"
#include "support/core_fixture.hpp"

namespace marlowen {
namespace {

using testing::CoreTest;
using testing::FakeShell;

// Full bounds, work area and scale; the work area is 40 px shorter than the screen.
const Monitor kFullHd{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0};
// Right of the primary, 1.5 scale, taskbar at the bottom.
const Monitor kSecond{{1920, 0, 2880, 1620}, {1920, 0, 2880, 1560}, 1.5};

// With physical true the anchor is in device pixels and is divided by the monitor's scale; with it
// false it is used as is.
Json anchor_of(double x, double y, double w, double h, bool physical) {
    return {{"x", x}, {"y", y}, {"w", w}, {"h", h}, {"physical", physical}};
}

// pill is left out unless given, so the command's default is exercised too.
Json card_args(double w, double h, const Json& anchor, std::optional<bool> pill = {}) {
    Json args = {{"w", w}, {"h", h}, {"anchor", anchor}};
    if (pill) args["pill"] = *pill;
    return args;
}

class CardCommandsTest : public CoreTest {
  protected:
    void SetUp() override {
        shell.monitor_list = {kFullHd};
        shell.primary = kFullHd;
        start();
    }

    // The NaN fallback makes any EXPECT_EQ fail when no position was set, since NaN equals
    // nothing.
    Point card_position() const {
        const auto position = shell.window("card").logical_position;
        return position.value_or(Point{std::nan(""), std::nan("")});
    }

    // The card window at `expected`, sized as the page asked in `args`.
    void expect_card(const Json& args, Point expected, const char* what) const {
        const Point at = card_position();
        EXPECT_EQ(at.x, expected.x) << what;
        EXPECT_EQ(at.y, expected.y) << what;
        const auto size = shell.window("card").logical_size;
        ASSERT_TRUE(size) << what;
        // The window must have exactly the width and height the page asked for.
        EXPECT_EQ(size->w, args["w"].get<double>()) << what;
        EXPECT_EQ(size->h, args["h"].get<double>()) << what;
    }
};

TEST_F(CardCommandsTest, WorkedExamples) {
    struct Case {
        const char* what;
        std::vector<Monitor> monitors;
        Json args;
        Point expected;
    };
    // A work area only 350 high, too short for a 300-high card both above and below an anchor at y
    // 100; the card ends at its bottom, 50 + 300 = 350.
    const Monitor short_area{{0, 0, 1920, 1080}, {0, 0, 1920, 350}, 1.0};
    // Worked numbers: below, the top 520 sits just under the anchor's bottom 500 + 18 = 518, and x
    // 86 is 14 left of the anchor. At the right edge 1520 + 400 = 1920. On the second monitor the
    // physical anchor over 1.5 is 1600, 400, 80, 18, giving 1586 and 420 by the same offsets. With
    // no monitor 1040 + 400 = 1440, the fallback width. Too wide: −80 + 2000 = 1920, the right
    // edge.
    const Case cases[] = {
        {"card below the selection",
         {kFullHd},
         card_args(400, 300, anchor_of(100, 500, 80, 18, true), false),
         {86, 520}},
        {"pill at the selection's end",
         {kFullHd},
         card_args(40, 40, anchor_of(100, 500, 80, 18, true), true),
         {176, 464}},
        {"pill below a selection near the top",
         {kFullHd},
         card_args(40, 40, anchor_of(100, 10, 80, 18, true), true),
         {176, 26}},
        {"card above a selection near the bottom",
         {kFullHd},
         card_args(400, 300, anchor_of(100, 900, 80, 18, true)),
         {86, 606}},
        {"card that fits neither below nor above",
         {short_area},
         card_args(400, 300, anchor_of(100, 100, 80, 18, true)),
         {86, 50}},
        {"card at the right edge",
         {kFullHd},
         card_args(400, 300, anchor_of(1900, 500, 80, 18, true)),
         {1520, 520}},
        {"card on a second monitor at scale 1.5",
         {kFullHd, kSecond},
         card_args(400, 300, anchor_of(2400, 600, 120, 27, true)),
         {1586, 420}},
        {"no monitor: a 1440 x 900 work area",
         {},
         card_args(400, 300, anchor_of(1300, 880, 10, 10, false)),
         {1040, 586}},
        {"a card wider than the work area ends at its right edge",
         {kFullHd},
         card_args(2000, 300, anchor_of(100, 500, 80, 18, false)),
         {-80, 520}},
    };
    // Each case replaces the monitors; an empty list leaves no primary monitor.
    for (const Case& c : cases) {
        shell.monitor_list = c.monitors;
        shell.primary = c.monitors.empty() ? std::nullopt : std::optional(c.monitors.front());
        EXPECT_EQ(call("place_card", c.args), Json(nullptr)) << c.what;
        expect_card(c.args, c.expected, c.what);
    }
}

// Without clear pixels the page sends the card's size without its margin: the window goes where
// the card inside the margin would have been, below or above the selection alike.
TEST_F(CardCommandsTest, WithoutClearPixelsTheCardKeepsItsPlace) {
    struct Case {
        const char* what;
        Json args;
        Point expected;
        double radius;
    };
    // These 372 × 270 and 28 × 28 sizes exclude the margin; with clear pixels off the window goes
    // exactly to the expected point.
    const Case cases[] = {
        {"card below the selection",
         card_args(372, 270, anchor_of(100, 500, 80, 18, true), false),
         {100, 528},
         14},
        {"card above a selection near the bottom",
         card_args(372, 270, anchor_of(100, 900, 80, 18, true)),
         {100, 614},
         14},
        {"pill at the selection's end",
         card_args(28, 28, anchor_of(100, 500, 80, 18, true), true),
         {182, 470},
         9},
    };
    for (const Case& c : cases) {
        // With clear pixels the window includes the margin, so its x is the expected x less the
        // margin's left edge, and the corner radius is set: 14 for a card, 9 for a pill.
        shell.clear_pixels = true;
        call("place_card", c.args);
        EXPECT_EQ(shell.window("card").corner_radius, c.radius) << c.what;
        // The margin is chosen by the same pill flag, with a missing flag read as false.
        const CardEdges& edges = card_edges(c.args.value("pill", false));
        const Point with_margin = card_position();
        EXPECT_EQ(with_margin.x, c.expected.x - edges.left) << c.what;

        shell.clear_pixels = false;
        call("place_card", c.args);
        expect_card(c.args, c.expected, c.what);
    }
}

TEST_F(CardCommandsTest, PlaceCardSizesPositionsShowsOnTopAndSetsTheFlag) {
    EXPECT_EQ(call("place_card", card_args(400, 300, anchor_of(100, 500, 80, 18, true))),
              Json(nullptr));
    // Size first, then position, then show on top; nothing activates the card.
    EXPECT_EQ(shell.calls(),
              (std::vector<std::string>{"set_logical_size card", "set_logical_position card",
                                        "show_on_top card"}));
    EXPECT_TRUE(shell.window("card").visible);
    // The card is shown but not activatable until card_keyboard is called.
    EXPECT_FALSE(shell.window("card").activatable);
    EXPECT_TRUE(core->state().card_shown());
}

TEST_F(CardCommandsTest, ACardWhoseSelectionNobodyCouldPlaceStandsMidScreenNotInTheCorner) {
    // A selection the page could not place: known is false and the anchor lies above the screen.
    Json anchor = anchor_of(0, -18, 1, 18, true);
    anchor["known"] = false;
    call("place_card", card_args(400, 300, anchor));
    // x 760 = (1920 − 400) / 2, centred; y is about a third of the free height 1040 − 300 = 740.
    EXPECT_EQ(card_position().x, 760);
    EXPECT_NEAR(card_position().y, 740.0 / 3, 1);
}

TEST_F(CardCommandsTest, MissingPillAndPhysicalMeanFalse) {
    // Logical pixels at scale 1.5: the anchor is not divided.
    shell.monitor_list = {kSecond};
    shell.primary.reset();
    call("place_card",
         {{"w", 400}, {"h", 300}, {"anchor", {{"x", 1600}, {"y", 400}, {"w", 80}, {"h", 18}}}});
    EXPECT_EQ(card_position().x, 1586);
    EXPECT_EQ(card_position().y, 420);
    // A null pill is treated like a missing one.
    call("place_card", {{"w", 400},
                        {"h", 300},
                        {"anchor", {{"x", 1600}, {"y", 400}, {"w", 80}, {"h", 18}}},
                        {"pill", nullptr}});
    EXPECT_EQ(card_position().x, 1586);
}

TEST_F(CardCommandsTest, AnchorsAsArraysOfFourAndFive) {
    // Four numbers mean physical false; a fifth true means physical; a null fifth means false
    // again.
    call("place_card", {{"w", 400}, {"h", 300}, {"anchor", {100, 500, 80, 18}}});
    EXPECT_EQ(card_position().x, 86);
    shell.monitor_list = {kFullHd, kSecond};
    call("place_card", {{"w", 400}, {"h", 300}, {"anchor", {2400, 600, 120, 27, true}}});
    EXPECT_EQ(card_position().x, 1586);
    EXPECT_EQ(card_position().y, 420);
    call("place_card", {{"w", 400}, {"h", 300}, {"anchor", {100, 500, 80, 18, nullptr}}});
    EXPECT_EQ(card_position().x, 86);
}

TEST_F(CardCommandsTest, UnusableNumbersNeverReachTheShell) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double huge = 1e308;
    // NaN, infinities, 1e308, 2^64 as a double and a pill with an array anchor all get a null
    // reply.
    const Json cases[] = {
        card_args(nan, nan, {nan, nan, nan, nan}),
        card_args(inf, -inf, {inf, -inf, inf, 1}),
        card_args(huge, huge, {huge, -huge, huge, huge, true}),
        card_args(-huge, 18446744073709551615.0, {-huge, 0, 0, 0}),
        card_args(400, 300, {100, 500, 80, 18}, true),
    };
    for (const Json& args : cases) {
        EXPECT_EQ(call("place_card", args), Json(nullptr)) << args.dump();
        const auto window = shell.window("card");
        ASSERT_TRUE(window.logical_size && window.logical_position);
        for (double v : {window.logical_size->w, window.logical_size->h, window.logical_position->x,
                         window.logical_position->y}) {
            EXPECT_TRUE(std::isfinite(v)) << args.dump();
            // 2147483648 is 2^31, so every size and position fits a 32-bit integer coordinate.
            EXPECT_LE(std::abs(v), 2147483648.0) << args.dump();
        }
        EXPECT_GE(window.logical_size->w, 0);
        EXPECT_GE(window.logical_size->h, 0);
    }
}

TEST_F(CardCommandsTest, AStringWidthChangesNoWindow) {
    // A string width rejects the command before any shell call, and card_shown stays false.
    const auto result =
        call("place_card", {{"w", "400"}, {"h", 300}, {"anchor", {100, 500, 80, 18}}});
    ASSERT_FALSE(result);
    EXPECT_TRUE(shell.calls().empty());
    EXPECT_FALSE(core->state().card_shown());
}

TEST_F(CardCommandsTest, ResizeCardActsOnlyWhileTheCardIsShown) {
    const Json args = card_args(400, 300, anchor_of(100, 500, 80, 18, true));
    // Before any place_card, resize_card replies null and touches no window.
    EXPECT_EQ(call("resize_card", args), Json(nullptr));
    EXPECT_TRUE(shell.calls().empty());

    call("place_card", card_args(40, 40, anchor_of(100, 500, 80, 18, true), true));
    shell.clear_calls();
    EXPECT_EQ(call("resize_card", args), Json(nullptr));
    // Sized and moved, not shown again and not raised.
    EXPECT_EQ(shell.calls(),
              (std::vector<std::string>{"set_logical_size card", "set_logical_position card"}));
    // The resized card is placed from the new arguments: the 400 × 300 card at 86, 520, as placing
    // it would.
    EXPECT_EQ(card_position().x, 86);
    EXPECT_EQ(card_position().y, 520);
    EXPECT_TRUE(core->state().card_shown());

    // Once hidden, resize_card is a no-op again.
    call("hide_card");
    shell.clear_calls();
    EXPECT_EQ(call("resize_card", args), Json(nullptr));
    EXPECT_TRUE(shell.calls().empty());
}

TEST_F(CardCommandsTest, HideCardHidesMakesNonActivatingAndClearsTheFlag) {
    // Hiding with nothing shown still succeeds.
    EXPECT_EQ(call("hide_card"), Json(nullptr));
    EXPECT_FALSE(core->state().card_shown());

    call("place_card", card_args(400, 300, anchor_of(100, 500, 80, 18, true)));
    call("card_keyboard");
    EXPECT_TRUE(shell.window("card").activatable);
    shell.clear_calls();
    EXPECT_EQ(call("hide_card"), Json(nullptr));
    // The card is hidden before it is made non-activatable again.
    EXPECT_EQ(shell.calls(), (std::vector<std::string>{"hide card", "not_activatable card"}));
    EXPECT_FALSE(shell.window("card").visible);
    EXPECT_FALSE(shell.window("card").activatable);
    EXPECT_FALSE(core->state().card_shown());
}

TEST_F(CardCommandsTest, ClosingTheShownCardHidesItOnceAndThenTellsItsPage) {
    call("place_card", card_args(400, 300, anchor_of(100, 500, 80, 18, true)));
    call("card_keyboard");
    shell.clear_calls();
    ASSERT_TRUE(shell.close_handler);
    // true marks the card's close as handled: it is hidden and its page gets one "dismiss" event.
    EXPECT_TRUE(shell.close_handler("card"));
    EXPECT_EQ(shell.calls(), (std::vector<std::string>{"hide card", "not_activatable card"}));
    EXPECT_FALSE(core->state().card_shown()) << "the next shortcut captures again";
    EXPECT_EQ(shell.emissions_of("dismiss").size(), 1u);
    // The other windows' close requests are the shell's own: they only hide.
    EXPECT_FALSE(shell.close_handler("popup"));
    EXPECT_FALSE(shell.close_handler("welcome"));
    EXPECT_EQ(shell.emissions_of("dismiss").size(), 1u);
}

TEST_F(CardCommandsTest, CardKeyboardMakesTheCardActivatableAndFocusesIt) {
    call("place_card", card_args(400, 300, anchor_of(100, 500, 80, 18, true)));
    shell.clear_calls();
    EXPECT_EQ(call("card_keyboard"), Json(nullptr));
    EXPECT_EQ(shell.calls(), (std::vector<std::string>{"activatable card", "focus card"}));
    EXPECT_TRUE(core->state().card_shown());
}

TEST_F(CardCommandsTest, TheShortcutGivesAnOpenCardTheKeyboardAndOtherwiseCaptures) {
    const Json anchor = anchor_of(100, 500, 80, 18, true);
    const Json pill = card_args(40, 40, anchor, true);
    const Json card = card_args(400, 300, anchor, false);
    const std::vector<std::string> takes_keyboard{"activatable card", "focus card"};
    struct Case {
        const char* what;
        std::vector<std::string> commands;  // what the page sent before the press
        bool to_card;
    };
    const Case cases[] = {
        {"nothing shown", {}, false},
        {"the pill", {"pill"}, false},
        {"the whole card", {"card"}, true},
        {"the pill turned into the card", {"pill", "card"}, true},
        {"the card, hidden again", {"card", "hide"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& command : c.commands) {
            if (command == "hide")
                call("hide_card");
            else
                call("place_card", command == "pill" ? pill : card);
        }
        shell.clear_calls();
        int captures = 0;
        // The callback stands for a capture; it runs unless the whole card is shown, where the
        // shortcut gives the card the keyboard instead. A pill counts as not shown.
        core->global_shortcut([&captures] { ++captures; });
        EXPECT_EQ(captures, c.to_card ? 0 : 1);
        EXPECT_EQ(shell.calls(), c.to_card ? takes_keyboard : std::vector<std::string>{});
        // Hiding after each case resets the state for the next one.
        call("hide_card");
    }
}

TEST_F(CardCommandsTest, TheCardGivesTheKeyboardBackToTheWindowItCameFrom) {
    // Handles standing for two windows outside the program.
    constexpr SystemWindow kTerminal = 100;
    constexpr SystemWindow kEditor = 200;
    const SystemWindow popup = *shell.system_window("popup");
    const SystemWindow welcome = *shell.system_window("welcome");
    const Json card = card_args(400, 300, anchor_of(100, 500, 80, 18, true), false);
    struct Case {
        const char* what;
        std::optional<SystemWindow> from;  // had the keyboard when the card came up
        std::vector<std::string> steps;
        std::optional<SystemWindow> given_back;
        std::optional<SystemWindow> active_after;
    };
    const Case cases[] = {
        {"the shortcut pressed again", kTerminal, {"shortcut"}, kTerminal, kTerminal},
        {"and a third time", kTerminal, {"shortcut", "shortcut"}, kTerminal, kTerminal},
        {"then a click into the card's search field",
         kTerminal,
         {"shortcut", "field"},
         kTerminal,
         kTerminal},
        {"the search field without the shortcut", kTerminal, {"field"}, kTerminal, kTerminal},
        {"the user turned to another window and pressed it there",
         kTerminal,
         {"shortcut", "to editor", "shortcut"},
         kEditor,
         kEditor},
        {"a click into another window closed the card",
         kTerminal,
         {"shortcut", "to editor"},
         std::nullopt,
         kEditor},
        {"the card never had the keyboard", kTerminal, {}, std::nullopt, kTerminal},
        {"nobody had the keyboard", std::nullopt, {"shortcut"}, std::nullopt, std::nullopt},
        {"the welcome window, still shown", welcome, {"shortcut"}, welcome, welcome},
        {"the popup, which hid as it lost the keyboard",
         popup,
         {"shortcut", "popup hides"},
         std::nullopt,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The popup and welcome windows are visible only when the case starts from them, and the
        // active window is set to c.from.
        shell.set_window("popup", {.visible = c.from == popup});
        shell.set_window("welcome", {.visible = c.from == welcome});
        shell.set_active(c.from);
        call("place_card", card);
        for (const std::string& step : c.steps) {
            if (step == "shortcut") {
                // While the card is open the shortcut must never capture.
                core->global_shortcut([] { ADD_FAILURE() << "captured while the card is open"; });
            } else if (step == "field") {
                call("card_keyboard");
            } else if (step == "to editor") {
                shell.set_active(kEditor);
            } else if (step == "popup hides") {
                shell.set_window("popup", {.visible = false});
            }
        }
        shell.clear_calls();
        call("hide_card");
        std::vector<std::string> expected{"hide card", "not_activatable card"};
        if (c.given_back)
            expected.insert(expected.begin(), "activate " + std::to_string(*c.given_back));
        EXPECT_EQ(shell.calls(), expected);
        EXPECT_EQ(shell.active(), c.active_after);
        // The stored window to give back is cleared whenever the card hides.
        EXPECT_EQ(core->state().take_keyboard_return(), std::nullopt) << "forgotten once hidden";
    }
}

TEST_F(CardCommandsTest, WithoutANativeWindowTheFlagStillFollowsThePage) {
    // A card window with no native window.
    shell.set_window("card", {.native = false});
    call("place_card", card_args(400, 300, anchor_of(100, 500, 80, 18, true)));
    EXPECT_TRUE(core->state().card_shown());
    shell.clear_calls();
    call("card_keyboard");
    // Without a native window the card can be made activatable but not focused.
    EXPECT_EQ(shell.calls(), std::vector<std::string>{"activatable card"});  // no focus
    call("hide_card");
    EXPECT_FALSE(core->state().card_shown());
}

TEST_F(CardCommandsTest, WithoutACardWindowNothingHappens) {
    // With no card window every command replies null, no shell call is made and card_shown stays
    // false.
    shell.remove_window("card");
    const Json args = card_args(400, 300, anchor_of(100, 500, 80, 18, true));
    EXPECT_EQ(call("place_card", args), Json(nullptr));
    EXPECT_FALSE(core->state().card_shown());
    EXPECT_EQ(call("card_keyboard"), Json(nullptr));
    EXPECT_EQ(call("hide_card"), Json(nullptr));
    EXPECT_TRUE(shell.calls().empty());
}

}  // namespace
}  // namespace marlowen
