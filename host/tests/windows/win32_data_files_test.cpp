// The program's files where a Windows user's programs keep theirs: the roaming and local
// application-data folders the system names, written through the core as the program does.

#include <gtest/gtest.h>

#include <filesystem>

#include "app/host_core.hpp"
#include "app/identity.hpp"
#include "base/clock.hpp"
#include "platform/windows/win32/win32_files.hpp"
#include "platform/windows/win32/win32_shell.hpp"
#include "support/fakes.hpp"
#include "support/system_files.hpp"
#include "support/temp_dir.hpp"

namespace marlowen {
namespace {

TEST(Win32DataFiles, SettingsAccountAndLogGoToTheUsersApplicationDataFolders) {
    Win32Shell shell;
    const auto roaming = shell.roaming_data_dir();
    const auto local = shell.local_data_dir();
    ASSERT_TRUE(roaming && local);
    const auto config = *roaming / kIdentifier;
    const auto data = *local / kIdentifier;
    // Run in a Wine prefix of the test's own; a real user's data is never touched.
    if (std::filesystem::exists(config) || std::filesystem::exists(data)) {
        GTEST_SKIP() << "this user already has the program's folders";
    }

    testing::FakeDesktop desktop;
    Win32Files files;
    SystemClock clock;
    {
        HostCore core(Platform{shell, desktop, files, clock}, AccountWork{});
        ASSERT_TRUE(core.first_run());
        core.finish_first_run();
        core.write_start_line();
        core.set_settings(Json{{"theme", "dark"}});
        auto guard = core.accounts().lock();
        core.accounts().save(guard,
                             Account{"secret-token", "Ada", "ada@example.com", std::nullopt, 0, 0});
        core.stop();
    }

    EXPECT_EQ(testing::read_bytes(config / "settings.json"), "{\n  \"theme\": \"dark\"\n}");
    EXPECT_TRUE(testing::private_to_owner(config / "account.json"));
    const auto log = testing::read_bytes(data / "logs" / "marlowen.log");
    ASSERT_TRUE(log);
    EXPECT_NE(log->find(kVersion), std::string::npos) << *log;

    // The next start is no first run.
    HostCore again(Platform{shell, desktop, files, clock}, AccountWork{});
    EXPECT_FALSE(again.first_run());
    again.stop();

    std::filesystem::remove_all(config);
    std::filesystem::remove_all(data);
}

}  // namespace
}  // namespace marlowen
