/*
 * Drives the tray menu through a started host and checks what each entry id leaves behind: the
 * popup centred and focused on its page, the welcome window, or exit status 0. Unknown ids change
 * nothing. ShortcutKey is checked on its own for asking once per press.
 */
#include "app/tray_menu.hpp"

#include <gtest/gtest.h>

#include "support/core_fixture.hpp"

namespace marlowen::testing {
namespace {

class TrayMenuTest : public CoreTest {};

// One entry id and its expected effect; exit_status stays nullopt while the host must keep
// running.
struct MenuCase {
    std::string_view id;
    std::string_view popup_view;  // empty: the popup stays hidden
    bool welcome_shown;
    std::optional<int> exit_status;
};

class TrayMenuEntryTest : public CoreTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(TrayMenuEntryTest, OpensItsViewShowsTheWelcomeWindowOrQuits) {
    const MenuCase& c = GetParam();
    auto& host = start();
    tray_menu_selected(host, c.id);
    EXPECT_EQ(shell.window("popup").visible, !c.popup_view.empty());
    if (!c.popup_view.empty()) {
        EXPECT_EQ(popup_page_name(host.popup_view().get()), c.popup_view);
        EXPECT_EQ(shell.window("popup").focused, 1);
        // Centred: the menu gives no tray anchor.
        EXPECT_FALSE(shell.window("popup").physical_position.has_value());
    }
    EXPECT_EQ(shell.window("welcome").visible, c.welcome_shown);
    EXPECT_EQ(shell.exit_status(), c.exit_status);
}

// Ids match exactly. "Open" differs from "open" only in case and, like the empty id, shows nothing
// and does not quit.
INSTANTIATE_TEST_SUITE_P(Entries, TrayMenuEntryTest,
                         ::testing::Values(MenuCase{"open", "main", false, std::nullopt},
                                           MenuCase{"settings", "settings", false, std::nullopt},
                                           MenuCase{"welcome", "", true, std::nullopt},
                                           MenuCase{"quit", "", false, 0},
                                           MenuCase{"Open", "", false, std::nullopt},
                                           MenuCase{"", "", false, std::nullopt}));

TEST_F(TrayMenuTest, SettingsEntryOpensTheSettingsViewWhenTheMainViewIsOpen) {
    auto& host = start();
    tray_menu_selected(host, "open");
    // The main view is already open here, so this entry switches the page in place and emits a
    // second popup-view event; two are recorded and the later one names settings.
    tray_menu_selected(host, "settings");
    EXPECT_EQ(host.popup_view().get(), PopupPage::Settings);
    const auto views = shell.emissions_of("popup-view");
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[1].payload, "settings");
}

TEST(ShortcutKeyTest, AHeldKeyAsksOnceAndAFreshPressAsksAgain) {
    // press answers true only for the first press since construction or since the last release.
    ShortcutKey key;
    EXPECT_TRUE(key.press());
    EXPECT_FALSE(key.press());  // auto-repeat while held
    EXPECT_FALSE(key.press());
    key.release();
    EXPECT_TRUE(key.press());
}

}  // namespace
}  // namespace marlowen::testing
