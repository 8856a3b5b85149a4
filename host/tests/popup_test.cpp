#include <gtest/gtest.h>

#include "support/core_fixture.hpp"

namespace marlowen {
namespace {

using testing::CoreTest;
using testing::FakeShell;

class PopupTest : public CoreTest {
  protected:
    void SetUp() override { start(); }
};

TEST_F(PopupTest, OpenPopupWithoutAViewOpensTheMainViewCentred) {
    EXPECT_EQ(call("open_popup"), Json(nullptr));
    EXPECT_EQ(call("popup_view"), Json("main"));
    const auto events = shell.emissions_of("popup-view");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FALSE(events[0].target);
    EXPECT_EQ(events[0].payload, Json("main"));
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
    EXPECT_EQ(call("popup_view"), Json("settings"));
    call("open_popup");
    EXPECT_EQ(call("popup_view"), Json("main"));
}

TEST_F(PopupTest, FromTheTrayItOpensBesideTheIcon) {
    const Monitor screen{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0};
    shell.set_window("popup", {.physical_size = Size{380, 600}, .monitor = screen});
    core->open_popup("main", Rect{1800, 1050, 24, 24});
    const auto popup = shell.window("popup");
    ASSERT_TRUE(popup.physical_position);
    EXPECT_EQ(popup.physical_position->x, 1622);
    EXPECT_EQ(popup.physical_position->y, 444);
    EXPECT_EQ(shell.calls(), (std::vector<std::string>{"set_physical_position popup", "show popup",
                                                       "focus popup"}));
}

TEST_F(PopupTest, FromTheTrayWithoutItsOwnMonitorThePrimaryDecides) {
    shell.primary = Monitor{{0, 0, 1920, 2400}, {0, 0, 1920, 2360}, 1.0};
    shell.set_window("popup", {.physical_size = Size{380, 600}});
    core->open_popup("main", Rect{1800, 1050, 24, 24});
    // 1050 lies in the primary's upper half: below the icon.
    EXPECT_EQ(shell.window("popup").physical_position->y, 1080);
}

TEST_F(PopupTest, WithoutAPopupWindowNothingHappens) {
    shell.remove_window("popup");
    EXPECT_EQ(call("open_popup", {{"view", "settings"}}), Json(nullptr));
    EXPECT_EQ(call("popup_view"), Json("main"));
    EXPECT_TRUE(shell.emissions().empty());
    EXPECT_TRUE(shell.calls().empty());
}

TEST_F(PopupTest, ShowWelcomeShowsAndFocuses) {
    core->show_welcome();
    EXPECT_EQ(shell.calls(), (std::vector<std::string>{"show welcome", "focus welcome"}));
    shell.remove_window("welcome");
    core->show_welcome();
}

}  // namespace
}  // namespace marlowen
