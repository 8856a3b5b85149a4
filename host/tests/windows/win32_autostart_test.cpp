#include "platform/windows/win32/win32_autostart.hpp"

#include <gtest/gtest.h>
#include <sddl.h>

#include <string>
#include <vector>

namespace marlowen::testing {
namespace {

// A scratch copy of the two keys below the user's own hive, removed afterwards.
class Win32AutostartTest : public ::testing::Test {
  protected:
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, m_base.c_str()); }

    Win32Autostart autostart(const std::wstring& executable = kExecutable) const {
        return Win32Autostart(executable, HKEY_CURRENT_USER, run_key(), approved_key());
    }
    std::wstring run_key() const { return m_base + L"\\Run"; }
    std::wstring approved_key() const { return m_base + L"\\StartupApproved\\Run"; }

    void write(const std::wstring& key, DWORD type, const std::vector<BYTE>& data) const {
        HKEY handle = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                  nullptr, &handle, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(handle, L"Marlowen", 0, type, data.data(),
                                 static_cast<DWORD>(data.size())),
                  ERROR_SUCCESS);
        RegCloseKey(handle);
    }
    void write_switch(const std::vector<BYTE>& data) const {
        write(approved_key(), REG_BINARY, data);
    }

    // The value's data as a string; nothing when it is absent.
    std::optional<std::wstring> read_string(const std::wstring& key) const {
        wchar_t data[1024] = {};
        DWORD size = sizeof(data);
        if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), L"Marlowen", RRF_RT_REG_SZ, nullptr, data,
                         &size) != ERROR_SUCCESS) {
            return std::nullopt;
        }
        return std::wstring(data);
    }
    bool value_exists(const std::wstring& key) const {
        return RegGetValueW(HKEY_CURRENT_USER, key.c_str(), L"Marlowen", RRF_RT_ANY, nullptr,
                            nullptr, nullptr) == ERROR_SUCCESS;
    }

    static constexpr const wchar_t* kExecutable = L"C:\\Program Files\\Marlowen\\marlowen.exe";
    const std::wstring m_base =
        L"Software\\dev.ostravel.marlowen.test-" + std::to_wstring(GetCurrentProcessId());
};

TEST_F(Win32AutostartTest, OnWritesTheQuotedPathAndOffRemovesIt) {
    auto entry = autostart();
    EXPECT_EQ(entry.enabled(), false);  // not even the key exists yet
    ASSERT_TRUE(entry.set(true));
    EXPECT_EQ(read_string(run_key()), L"\"C:\\Program Files\\Marlowen\\marlowen.exe\"");
    EXPECT_EQ(entry.enabled(), true);
    // Turning it on twice leaves one entry, the same.
    ASSERT_TRUE(entry.set(true));
    EXPECT_EQ(read_string(run_key()), L"\"C:\\Program Files\\Marlowen\\marlowen.exe\"");

    ASSERT_TRUE(entry.set(false));
    EXPECT_FALSE(value_exists(run_key()));
    EXPECT_EQ(entry.enabled(), false);
    // Off when already off is no failure.
    EXPECT_TRUE(entry.set(false));
}

TEST_F(Win32AutostartTest, TheProgramsOwnPathIsAbsoluteAndExists) {
    const std::wstring own = own_executable_path();
    ASSERT_GT(own.size(), 3u);
    EXPECT_EQ(own.substr(1, 2), L":\\");
    EXPECT_NE(GetFileAttributesW(own.c_str()), INVALID_FILE_ATTRIBUTES);
    // Without a path to start there is nothing to write.
    EXPECT_FALSE(autostart(L"").set(true));
    EXPECT_FALSE(value_exists(run_key()));
}

struct SwitchCase {
    const char* what;
    DWORD type;
    std::vector<BYTE> data;
    bool enabled;
};

TEST_F(Win32AutostartTest, TheUsersStartupSwitchIsHonoured) {
    // What Settings and Task Manager write: an even first byte is on, an odd one is off; the
    // remaining bytes are the time of the change.
    const std::vector<SwitchCase> cases = {
        {"switched on", REG_BINARY, {0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
        {"switched off",
         REG_BINARY,
         {0x03, 0, 0, 0, 0x10, 0x8a, 0x3c, 0x5e, 0x41, 0x0b, 0xd9, 1},
         false},
        {"switched on, other flags", REG_BINARY, {0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
        {"switched off, other flags", REG_BINARY, {0x07, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {"not a switch", REG_DWORD, {0x03, 0, 0, 0}, true},
    };
    auto entry = autostart();
    ASSERT_TRUE(entry.set(true));
    for (const SwitchCase& c : cases) {
        write(approved_key(), c.type, c.data);
        EXPECT_EQ(entry.enabled(), c.enabled) << c.what;
    }
}

TEST_F(Win32AutostartTest, TurningOnClearsTheUsersSwitchOff) {
    auto entry = autostart();
    ASSERT_TRUE(entry.set(true));
    write_switch({0x03, 0, 0, 0, 0x10, 0x8a, 0x3c, 0x5e, 0x41, 0x0b, 0xd9, 1});
    ASSERT_EQ(entry.enabled(), false);

    ASSERT_TRUE(entry.set(true));
    EXPECT_FALSE(value_exists(approved_key()));
    EXPECT_EQ(entry.enabled(), true);

    // A switch that is on is the user's and stays.
    write_switch({0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(entry.set(true));
    EXPECT_TRUE(value_exists(approved_key()));

    // Off leaves nothing of the program behind.
    ASSERT_TRUE(entry.set(false));
    EXPECT_FALSE(value_exists(run_key()));
    EXPECT_FALSE(value_exists(approved_key()));
}

TEST_F(Win32AutostartTest, AnEntryThatIsNoTextDoesNotCountAsOn) {
    write(run_key(), REG_DWORD, {1, 0, 0, 0});
    EXPECT_EQ(autostart().enabled(), false);
    // Turning it on replaces it with the path.
    ASSERT_TRUE(autostart().set(true));
    EXPECT_EQ(autostart().enabled(), true);
}

TEST_F(Win32AutostartTest, KeysThatCannotBeReadGiveNoAnswer) {
    ASSERT_TRUE(autostart().set(true));
    // Everyone may do anything with the Run key but read its values.
    PSECURITY_DESCRIPTOR locked = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
        L"D:(D;;0x1;;;WD)(A;;KA;;;WD)", SDDL_REVISION_1, &locked, nullptr));
    HKEY run = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, run_key().c_str(), 0, WRITE_DAC, &run),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetKeySecurity(run, DACL_SECURITY_INFORMATION, locked), ERROR_SUCCESS);
    LocalFree(locked);

    EXPECT_EQ(autostart().enabled(), std::nullopt);

    // Given back, so that the scratch key can be removed.
    PSECURITY_DESCRIPTOR open = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
        L"D:(A;;KA;;;WD)", SDDL_REVISION_1, &open, nullptr));
    RegSetKeySecurity(run, DACL_SECURITY_INFORMATION, open);
    LocalFree(open);
    RegCloseKey(run);
    EXPECT_EQ(autostart().enabled(), true);
}

}  // namespace
}  // namespace marlowen::testing
