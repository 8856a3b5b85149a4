/*
 * Drives the popup commands through CoreTest. call sends a command as a page script would, and the
 * FakeShell records window calls, window state and emitted events for comparison. The tests cover
 * the popup's stored view and its announcement, placement beside the tray icon on each opening
 * path, the hide on a second click, and the cases where a window is missing.
 */
#include <gtest/gtest.h>

#include "app/tray_menu.hpp"
#include "support/core_fixture.hpp"

namespace marlowen {
namespace {

using testing::CoreTest;
using testing::FakeShell;

class PopupTest : public CoreTest {
  protected:
    // Each test starts from a running core, so commands can be called at once.
    void SetUp() override { start(); }
};

TEST_F(PopupTest, OpenPopupWithoutAViewOpensTheMainViewCentred) {
    EXPECT_EQ(call("open_popup"), Json(nullptr));
    EXPECT_EQ(call("popup_view"), Json("main"));
    const auto events = shell.emissions_of("popup-view");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FALSE(events[0].target);
    EXPECT_EQ(events[0].payload, Json("main"));
    // Opening without an icon rectangle centres the window instead of positioning it, then shows
    // and focuses it, in that order.
    EXPECT_EQ(shell.calls(),
              (std::vector<std::string>{"center popup", "show popup", "focus popup"}));
    EXPECT_TRUE(shell.window("popup").visible);
}

TEST_F(PopupTest, TheViewIsStoredNormalisedButAnnouncedAsGiven) {
    struct Case {
        Json args;
        const char* stored;
        Json announced;
    };
    // Only the exact string "settings" is stored as that view; a change of case, extra spaces or
    // an empty string fall back to main. The event still repeats the given string, and null is
    // announced as main.
    const Case cases[] = {
        {{{"view", "settings"}}, "settings", "settings"},
        {{{"view", "Settings"}}, "main", "Settings"},
        {{{"view", "settings "}}, "main", "settings "},
        {{{"view", ""}}, "main", ""},
        {{{"view", nullptr}}, "main", "main"},
        {{{"view", "main"}}, "main", "main"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(call("open_popup", c.args), Json(nullptr));
        EXPECT_EQ(call("popup_view"), Json(c.stored)) << c.args.dump();
        EXPECT_EQ(shell.emissions_of("popup-view").back().payload, c.announced);
    }
}

TEST_F(PopupTest, TheSettingsViewLastsUntilTheNextOpening) {
    call("open_popup", {{"view", "settings"}});
    call("hide_popup");
    EXPECT_EQ(call("popup_view"), Json("settings"));
    // Reading popup_view twice shows that reading does not reset the view, and neither does
    // hiding.
    EXPECT_EQ(call("popup_view"), Json("settings"));
    call("open_popup");
    EXPECT_EQ(call("popup_view"), Json("main"));
}

// Adapts open_popup to tray_icon_clicked's signature so both fit the Case function pointer.
void open_from_tray(HostCore& core, const Rect& icon) { core.open_popup("main", icon); }

// Every way from the tray icon to the popup: the core's opening with the icon's rectangle (also
// used by a second launch) and the icon's click. The position's arithmetic is placement_test's;
// here, that each way uses it, on the monitor that decides, and that a click hides it again.
TEST_F(PopupTest, FromTheTrayItOpensBesideTheIconAndAClickHidesIt) {
    const Monitor screen{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0};
    const Monitor tall{{0, 0, 1920, 2400}, {0, 0, 1920, 2360}, 1.0};
    struct Case {
        const char* what;
        void (*open)(HostCore&, const Rect&);
        std::optional<Monitor> own;  // the popup window's own monitor
        std::vector<Monitor> monitors;
        std::optional<Monitor> primary;
        PhysicalPoint expected;
    };
    // The tall primary's middle line is 1200, so the icon at 1050 is in its upper half and y =
    // 1050 + 24 + 6 = 1080.
    const Case cases[] = {
        {"opened on its own monitor", open_from_tray, screen, {}, std::nullopt, {1622, 444}},
        // 1050 lies in the primary's upper half: below the icon.
        {"opened without its own monitor: the primary decides",
         open_from_tray,
         std::nullopt,
         {},
         tall,
         {1622, 1080}},
        {"the icon clicked", tray_icon_clicked, std::nullopt, {screen}, screen, {1622, 444}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shell.monitor_list = c.monitors;
        shell.primary = c.primary;
        shell.set_window("popup", {.physical_size = Size{380, 600}, .monitor = c.own});
        // Cleared so that each case compares only its own shell calls.
        shell.clear_calls();
        c.open(*core, Rect{1800, 1050, 24, 24});
        const auto popup = shell.window("popup");
        EXPECT_TRUE(popup.visible);
        ASSERT_TRUE(popup.physical_position);
        EXPECT_EQ(popup.physical_position->x, c.expected.x);
        EXPECT_EQ(popup.physical_position->y, c.expected.y);
        EXPECT_EQ(core->popup_view().get(), PopupPage::Main);
        EXPECT_EQ(shell.calls(), (std::vector<std::string>{"set_physical_position popup",
                                                           "show popup", "focus popup"}));

        // The popup is visible at this point, so the same click hides it.
        tray_icon_clicked(*core, Rect{1800, 1050, 24, 24});
        EXPECT_FALSE(shell.window("popup").visible);
    }
}

TEST_F(PopupTest, WithoutAPopupWindowNothingHappens) {
    shell.remove_window("popup");
    EXPECT_EQ(call("open_popup", {{"view", "settings"}}), Json(nullptr));
    EXPECT_EQ(call("popup_view"), Json("main"));
    // Not even the view change is stored or announced when the window is absent.
    EXPECT_TRUE(shell.emissions().empty());
    EXPECT_TRUE(shell.calls().empty());
}

TEST_F(PopupTest, ShowWelcomeShowsAndFocuses) {
    core->show_welcome();
    EXPECT_EQ(shell.calls(), (std::vector<std::string>{"show welcome", "focus welcome"}));
    // The second call has no expectation: it only has to return without a welcome window.
    shell.remove_window("welcome");
    core->show_welcome();
}

}  // namespace
}  // namespace marlowen
