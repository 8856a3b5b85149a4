/*
 * Checks that claiming an instance key makes later launches of the helper executable hand over to
 * this process instead of running on their own. Each test claims the key, starts the helper with
 * that key in a separate process and compares the helper's exit status with the helper's outcome
 * constants. A hand-over must reach the callback given to listen, even when the helper ran before
 * listen was called. WM_CLOSE on the instance's message-only window reaches the close callback but
 * leaves the window in place, and the name is free again once the instance is destroyed.
 */
#include "platform/windows/win32/win32_single_instance.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/windows/win32/win32_user.hpp"
#include "win32_instance_helper.hpp"
#include "win32_message_pump.hpp"

namespace marlowen::testing {
namespace {

// The helper is built beside this test.
std::wstring helper_path() {
    wchar_t own[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, own, MAX_PATH);
    std::wstring path(own);
    // Keeps everything up to and including the last separator of this executable's path. With no
    // separator, npos + 1 wraps to 0, so only the helper's bare file name is left.
    return path.substr(0, path.find_last_of(L"\\/") + 1) + L"win32_instance_helper.exe";
}

// Another process claiming `key`: its exit status, or -1 when it could not run or did not end.
int launch(const std::string& key) {
    // The path is quoted so that spaces in it survive. The key is widened one char at a time, so
    // only ASCII keys reach the helper unchanged.
    std::wstring command = L"\"" + helper_path() + L"\" " + std::wstring(key.begin(), key.end());
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return -1;
    }
    CloseHandle(process.hThread);
    DWORD status = static_cast<DWORD>(-1);
    // Waits up to 30 seconds. On a timeout, status keeps the value -1 as a DWORD, which the int
    // cast turns back into -1.
    if (WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0) {
        GetExitCodeProcess(process.hProcess, &status);
    }
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}

class Win32SingleInstanceTest : public ::testing::Test {
  protected:
    // The process id in the key keeps tests that run at the same time from claiming each other's
    // names.
    const std::string m_key = "dev.ostravel.marlowen.test-" + std::to_string(GetCurrentProcessId());
};

TEST_F(Win32SingleInstanceTest, ASecondLaunchHandsOverAndEnds) {
    auto instance = Win32SingleInstance::claim(m_key);
    ASSERT_TRUE(instance);
    ASSERT_TRUE(instance->holds_name());

    // Before the running instance listens: the hand-over waits for it.
    ASSERT_EQ(launch(m_key), kHelperHandedOver);
    // The helper above returned before any listener existed, so its hand-over must still reach the
    // callback exactly once after listen starts.
    int launches = 0;
    instance->listen([&launches] { ++launches; });
    EXPECT_TRUE(pump_until([&] { return launches == 1; }));

    ASSERT_EQ(launch(m_key), kHelperHandedOver);
    EXPECT_TRUE(pump_until([&] { return launches == 2; }));
    // A further pump with no new launch must not raise the count, so each hand-over is delivered
    // once.
    pump_briefly();
    EXPECT_EQ(launches, 2);
}

TEST_F(Win32SingleInstanceTest, WmCloseAsksTheInstanceToEndAndKeepsItsWindow) {
    auto instance = Win32SingleInstance::claim(m_key);
    ASSERT_TRUE(instance);
    int launches = 0;
    int closes = 0;
    instance->listen([&launches] { ++launches; });
    instance->on_close_request([&closes] { ++closes; });
    const std::wstring window_class(m_key.begin(), m_key.end());
    const HWND window =
        FindWindowExW(HWND_MESSAGE, nullptr, (window_class + L".instance").c_str(), nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(PostMessageW(window, WM_CLOSE, 0, 0));
    EXPECT_TRUE(pump_until([&] { return closes == 1; }));
    // Still there for the next launch's hand-over.
    EXPECT_TRUE(IsWindow(window));
    ASSERT_EQ(launch(m_key), kHelperHandedOver);
    EXPECT_TRUE(pump_until([&] { return launches == 1; }));
    EXPECT_EQ(closes, 1);
}

TEST_F(Win32SingleInstanceTest, TheNameIsFreeAgainOnceTheInstanceEnds) {
    auto instance = Win32SingleInstance::claim(m_key);
    ASSERT_TRUE(instance && instance->holds_name());
    // Destroying the instance must release the name, so the next helper runs instead of handing
    // over.
    instance.reset();
    EXPECT_EQ(launch(m_key), kHelperRuns);
    // Nor does another key's launch hand over to this one.
    instance = Win32SingleInstance::claim(m_key);
    // A key that differs only by a suffix is a different name, so this launch runs even while
    // m_key is held.
    EXPECT_EQ(launch(m_key + ".other"), kHelperRuns);
}

TEST_F(Win32SingleInstanceTest, ANameHeldWithoutAnInstanceToHandOverToLetsTheLaunchRun) {
    // Something holds the mutex but no window answers for it.
    const std::wstring name = L"Local\\" + std::wstring(m_key.begin(), m_key.end()) + L"." +
                              ProcessUser::current().sid_text();
    ASSERT_FALSE(ProcessUser::current().sid_text().empty());
    const HANDLE squatter = CreateMutexW(nullptr, FALSE, name.c_str());
    ASSERT_NE(squatter, nullptr);
    EXPECT_EQ(launch(m_key), kHelperRunsAlone);
    CloseHandle(squatter);
}

}  // namespace
}  // namespace marlowen::testing
