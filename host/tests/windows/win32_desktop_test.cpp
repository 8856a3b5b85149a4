// The desktop services' real Win32 calls, under Wine: the clipboard written and read back, the
// browser opener's refusals, and the delegation to start at login and the watcher.

#include "platform/windows/win32/win32_desktop.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/windows/win32/win32_main_thread.hpp"
#include "platform/windows/win32/win32_text.hpp"
#include "watcher/selection_watcher.hpp"

namespace marlowen {
namespace {

// Reads the clipboard's Unicode text back as UTF-8 through narrow, giving nullopt when the
// clipboard cannot be opened or holds no such text.
std::optional<std::string> clipboard_text() {
    if (!OpenClipboard(nullptr)) return std::nullopt;
    std::optional<std::string> text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        // A failed lock leaves the result empty; only a successful lock is undone.
        if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = narrow(wide);
            GlobalUnlock(data);
        }
    }
    // Closed whether or not text was found, so the next write can open the clipboard.
    CloseClipboard();
    return text;
}

TEST(Win32Desktop, WritesPlainTextToTheClipboard) {
    ASSERT_TRUE(init_main_thread());
    Win32Desktop desktop{main_thread_window(), AutostartControl{}};
    // A plain timestamp, text with multibyte UTF-8 sequences, and the empty string, which must
    // still be written and read back as empty rather than absent.
    for (const std::string text :
         {"2024-11-05T08:00:00Z", "Zeit \xE2\x80\x94 \xF0\x9D\x84\x9E 12:00", ""}) {
        ASSERT_TRUE(desktop.write_clipboard(text)) << text;
        EXPECT_EQ(clipboard_text(), text);
        // Windows refuses text that no window owns; Wine would take it.
        EXPECT_EQ(GetClipboardOwner(), main_thread_window());
    }
}

TEST(Win32Desktop, OpensWebAddressesOnly) {
    struct Case {
        std::string_view url;
        bool web;
    };
    // Only http or https with a host, in either letter case, counts; file paths, other schemes,
    // spaces, quotes and control characters are refused.
    const Case cases[] = {
        {"https://www.ostravel.dev/account/marlowen", true},
        {"HTTP://example.com", true},
        {"https://", false},
        {"https:///path", false},
        {"file:///C:/Windows/System32/calc.exe", false},
        {"C:\\Windows\\System32\\calc.exe", false},
        {"calc.exe", false},
        {"javascript:alert(1)", false},
        {"https://example.com/a b", false},
        {"https://example.com/\"x", false},
        {"https://example.com/\n", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_web_address(c.url), c.web) << c.url;

    // Refused before the shell is asked: nothing starts.
    Win32Desktop desktop{nullptr, AutostartControl{}};
    // The path fails is_web_address, so open_url returns false without needing a window.
    EXPECT_FALSE(desktop.open_url("C:\\Windows\\System32\\notepad.exe"));
}

class CountingWatcher final : public SelectionWatcher {
  public:
    void start() override { ++starts; }
    void request_forced_capture() override {}
    void stop() override {}
    int starts = 0;
};

TEST(Win32Desktop, DelegatesStartAtLoginAndTheWatcher) {
    // A default AutostartControl holds no functions: setting fails and the state is unknown rather
    // than off.
    Win32Desktop without{nullptr, AutostartControl{}};
    EXPECT_FALSE(without.set_autostart(true));
    EXPECT_EQ(without.autostart_enabled(), std::nullopt);
    without.start_watcher();  // nothing to start yet

    std::optional<bool> stored;
    // The setter stores into stored and the getter returns it, so each answer shows the desktop
    // forwards both calls unchanged, including nullopt before any set.
    AutostartControl control{[&](bool on) {
                                 stored = on;
                                 return true;
                             },
                             [&] { return stored; }};
    Win32Desktop desktop{nullptr, std::move(control)};
    EXPECT_EQ(desktop.autostart_enabled(), std::nullopt);
    EXPECT_TRUE(desktop.set_autostart(true));
    EXPECT_EQ(desktop.autostart_enabled(), true);
    EXPECT_TRUE(desktop.set_autostart(false));
    EXPECT_EQ(desktop.autostart_enabled(), false);

    CountingWatcher watcher;
    desktop.set_watcher(&watcher);
    // Once a watcher is set, start_watcher calls its start exactly once.
    desktop.start_watcher();
    EXPECT_EQ(watcher.starts, 1);
}

}  // namespace
}  // namespace marlowen
