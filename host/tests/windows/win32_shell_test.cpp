// The shell's real Win32 calls, under Wine: the windows and their styles, sizes and positions,
// monitors, the per-user folders, and events reaching the pages in the order they were emitted.

#include "platform/windows/win32/win32_shell.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "app/identity.hpp"
#include "platform/windows/win32/win32_main_thread.hpp"
#include "platform/windows/win32/win32_windows.hpp"
#include "win32_message_pump.hpp"

namespace marlowen {
namespace {

// Stands in for a window's web view and keeps what reaches it.
class RecordingView final : public PageView {
  public:
    explicit RecordingView(HWND window = nullptr) : m_window(window) {}

    void post_message(const std::string& json) override {
        std::lock_guard lock(m_mutex);
        m_messages.push_back(json);
        m_calls.push_back("message");
    }
    void fit(const RECT& client) override { m_fitted = client; }
    void take_focus() override { ++m_focused; }
    void set_visible(bool visible) override { called(visible ? "visible" : "invisible"); }
    void set_memory_low(bool low) override { called(low ? "memory_low" : "memory_normal"); }
    void suspend() override { called("suspend"); }
    void resume() override { called("resume"); }

    std::vector<std::string> messages() const {
        std::lock_guard lock(m_mutex);
        return m_messages;
    }
    RECT fitted() const { return m_fitted; }
    int focused() const { return m_focused; }
    // What the shell's rest asked of the view, and the messages, in order; "+shown" marks a call
    // made while the window was already on screen. Taken away with each look.
    std::vector<std::string> take_calls() {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_calls, {});
    }
    bool suspended() const {
        std::lock_guard lock(m_mutex);
        return std::find(m_calls.begin(), m_calls.end(), "suspend") != m_calls.end();
    }

  private:
    void called(const std::string& call) {
        std::lock_guard lock(m_mutex);
        const bool shown = m_window != nullptr && IsWindowVisible(m_window);
        m_calls.push_back(shown ? call + "+shown" : call);
    }

    HWND m_window;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_messages;
    std::vector<std::string> m_calls;
    RECT m_fitted{};
    int m_focused = 0;
};

using Calls = std::vector<std::string>;

class Win32ShellTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(init_main_thread()); }

    void SetUp() override { ASSERT_TRUE(create_windows(shell)); }

    void TearDown() override {
        // The program never destroys its windows; a test does, so that they do not pile up.
        for (std::string_view label : {kCardLabel, kPopupLabel, kWelcomeLabel}) {
            if (HWND w = shell.window(label)) {
                SetWindowLongPtrW(w, GWLP_USERDATA, 0);
                DestroyWindow(w);
            }
        }
    }

    static void pump() {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

    Win32Shell shell;
};

LONG_PTR style(HWND w) { return GetWindowLongPtrW(w, GWL_STYLE); }
LONG_PTR ex_style(HWND w) { return GetWindowLongPtrW(w, GWL_EXSTYLE); }
bool has(LONG_PTR value, LONG_PTR bits) { return (value & bits) == bits; }

TEST_F(Win32ShellTest, TheThreeWindowsAreCreatedHiddenWithTheirStyles) {
    HWND card = shell.window(kCardLabel);
    HWND popup = shell.window(kPopupLabel);
    HWND welcome = shell.window(kWelcomeLabel);
    ASSERT_NE(card, nullptr);
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(welcome, nullptr);
    for (HWND w : {card, popup, welcome}) EXPECT_FALSE(IsWindowVisible(w));

    // The card never takes the focus, stays out of the taskbar and above other windows.
    EXPECT_TRUE(has(ex_style(card), WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST));
    EXPECT_TRUE(has(style(card), WS_POPUP));
    EXPECT_FALSE(has(style(card), WS_CAPTION));
    // The popup takes the focus, floats on top, no frame, out of the taskbar.
    EXPECT_TRUE(has(ex_style(popup), WS_EX_TOOLWINDOW | WS_EX_TOPMOST));
    EXPECT_FALSE(has(ex_style(popup), WS_EX_NOACTIVATE));
    EXPECT_FALSE(has(style(popup), WS_CAPTION));
    // The welcome window is an ordinary framed window in the taskbar, not resizable.
    EXPECT_TRUE(has(style(welcome), WS_CAPTION | WS_SYSMENU));
    EXPECT_FALSE(has(style(welcome), WS_THICKFRAME));
    EXPECT_FALSE(has(style(welcome), WS_MAXIMIZEBOX));
    EXPECT_TRUE(has(ex_style(welcome), WS_EX_APPWINDOW));
    EXPECT_FALSE(has(ex_style(welcome), WS_EX_TOPMOST | WS_EX_TOOLWINDOW));

    // The system's shadow for the popup and the welcome window, none for the card.
    EXPECT_FALSE(GetClassLongPtrW(card, GCL_STYLE) & CS_DROPSHADOW);
    EXPECT_TRUE(GetClassLongPtrW(popup, GCL_STYLE) & CS_DROPSHADOW);

    wchar_t title[64] = {};
    GetWindowTextW(welcome, title, 64);
    EXPECT_STREQ(title, L"Welcome to Marlowen");
}

TEST_F(Win32ShellTest, InitialSizesAreThePagesLogicalSizes) {
    // Wine's desktop runs at 96 dpi: logical and physical pixels are the same.
    ASSERT_EQ(GetDpiForWindow(shell.window(kCardLabel)), 96u);
    struct Case {
        std::string_view label;
        LONG width, height;
    };
    for (const Case& c :
         {Case{kCardLabel, 400, 520}, Case{kPopupLabel, 380, 600}, Case{kWelcomeLabel, 640, 700}}) {
        RECT client{};
        ASSERT_TRUE(GetClientRect(shell.window(c.label), &client)) << c.label;
        EXPECT_EQ(client.right - client.left, c.width) << c.label;
        EXPECT_EQ(client.bottom - client.top, c.height) << c.label;
    }
}

TEST_F(Win32ShellTest, SizesAndPositionsRoundTrip) {
    ASSERT_TRUE(shell.set_logical_size(kCardLabel, 40, 40));
    ASSERT_TRUE(shell.set_physical_position(kCardLabel, 176, 464));
    const auto size = shell.physical_size(kCardLabel);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->w, 40);
    EXPECT_EQ(size->h, 40);
    RECT frame{};
    GetWindowRect(shell.window(kCardLabel), &frame);
    EXPECT_EQ(frame.left, 176);
    EXPECT_EQ(frame.top, 464);

    ASSERT_TRUE(shell.set_logical_position(kCardLabel, 86.4, 520.6));
    GetWindowRect(shell.window(kCardLabel), &frame);
    EXPECT_EQ(frame.left, 86);
    EXPECT_EQ(frame.top, 521);

    // The frame comes on top of a framed window's page size.
    ASSERT_TRUE(shell.set_logical_size(kWelcomeLabel, 600, 500));
    RECT client{};
    GetClientRect(shell.window(kWelcomeLabel), &client);
    EXPECT_EQ(client.right, 600);
    EXPECT_EQ(client.bottom, 500);

    // Centred on the work area of its monitor.
    ASSERT_TRUE(shell.center(kWelcomeLabel));
    const auto monitor = shell.window_monitor(kWelcomeLabel);
    ASSERT_TRUE(monitor);
    GetWindowRect(shell.window(kWelcomeLabel), &frame);
    const double middle_x = monitor->work_area.x + monitor->work_area.w / 2;
    const double middle_y = monitor->work_area.y + monitor->work_area.h / 2;
    EXPECT_LE(std::abs((frame.left + frame.right) / 2.0 - middle_x), 1.0);
    EXPECT_LE(std::abs((frame.top + frame.bottom) / 2.0 - middle_y), 1.0);

    // A view is fitted to its window's client area whenever the size changes.
    RecordingView view;
    shell.set_view(kCardLabel, &view);
    ASSERT_TRUE(shell.set_logical_size(kCardLabel, 400, 300));
    EXPECT_EQ(view.fitted().right, 400);
    EXPECT_EQ(view.fitted().bottom, 300);
}

TEST_F(Win32ShellTest, ShowHideAndTheCardsActivation) {
    HWND card = shell.window(kCardLabel);
    EXPECT_EQ(shell.is_visible(kCardLabel), false);
    ASSERT_TRUE(shell.show_on_top_without_activation(kCardLabel));
    pump();
    EXPECT_EQ(shell.is_visible(kCardLabel), true);
    EXPECT_NE(GetForegroundWindow(), card);
    EXPECT_TRUE(has(ex_style(card), WS_EX_TOPMOST));
    ASSERT_TRUE(shell.hide(kCardLabel));
    EXPECT_EQ(shell.is_visible(kCardLabel), false);

    ASSERT_TRUE(shell.set_activatable(kCardLabel, true));
    EXPECT_FALSE(has(ex_style(card), WS_EX_NOACTIVATE));
    EXPECT_TRUE(has(ex_style(card), WS_EX_TOOLWINDOW | WS_EX_TOPMOST));
    ASSERT_TRUE(shell.set_activatable(kCardLabel, false));
    EXPECT_TRUE(has(ex_style(card), WS_EX_NOACTIVATE));

    // Closing the welcome window only hides it.
    ASSERT_TRUE(shell.show(kWelcomeLabel));
    SendMessageW(shell.window(kWelcomeLabel), WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(shell.window(kWelcomeLabel)));
    EXPECT_EQ(shell.is_visible(kWelcomeLabel), false);

    // A window that does not exist is no error.
    EXPECT_FALSE(shell.show("nothing"));
    EXPECT_FALSE(shell.set_activatable("nothing", true));
    EXPECT_FALSE(shell.is_visible("nothing"));
    EXPECT_FALSE(shell.physical_size("nothing"));
}

TEST_F(Win32ShellTest, FocusReachesTheViewAndThePopupGoesWhenAnotherWindowIsActivated) {
    RecordingView card_view;
    shell.set_view(kCardLabel, &card_view);
    HWND card = shell.window(kCardLabel);

    // Made activatable for typing, the card takes the foreground and hands the focus to its view.
    ASSERT_TRUE(shell.show_on_top_without_activation(kCardLabel));
    ASSERT_TRUE(shell.set_activatable(kCardLabel, true));
    ASSERT_TRUE(shell.focus(kCardLabel));
    pump();
    EXPECT_EQ(GetForegroundWindow(), card);
    EXPECT_GE(card_view.focused(), 1);

    ASSERT_TRUE(shell.show(kPopupLabel));
    ASSERT_TRUE(shell.focus(kPopupLabel));
    pump();
    ASSERT_EQ(GetForegroundWindow(), shell.window(kPopupLabel));
    ASSERT_TRUE(shell.show(kWelcomeLabel));
    ASSERT_TRUE(shell.focus(kWelcomeLabel));
    pump();
    EXPECT_EQ(GetForegroundWindow(), shell.window(kWelcomeLabel));
    EXPECT_EQ(shell.is_visible(kPopupLabel), false);
}

TEST_F(Win32ShellTest, TheForegroundWindowIsReadAndGivenBack) {
    const auto card = shell.system_window(kCardLabel);
    const auto welcome = shell.system_window(kWelcomeLabel);
    ASSERT_TRUE(card && welcome);
    EXPECT_NE(card, welcome);
    EXPECT_FALSE(shell.system_window("nothing"));

    ASSERT_TRUE(shell.show(kWelcomeLabel));
    ASSERT_TRUE(shell.focus(kWelcomeLabel));
    pump();
    EXPECT_EQ(shell.active_window(), welcome);
    ASSERT_TRUE(shell.show_on_top_without_activation(kCardLabel));
    ASSERT_TRUE(shell.set_activatable(kCardLabel, true));
    ASSERT_TRUE(shell.focus(kCardLabel));
    pump();
    EXPECT_EQ(shell.active_window(), card);

    EXPECT_TRUE(shell.activate_window(*welcome));
    pump();
    EXPECT_EQ(GetForegroundWindow(), shell.window(kWelcomeLabel));
    EXPECT_EQ(shell.active_window(), welcome);

    // A window that is gone cannot take it.
    HWND gone = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(gone, nullptr);
    DestroyWindow(gone);
    EXPECT_FALSE(shell.activate_window(reinterpret_cast<std::uintptr_t>(gone)));
    EXPECT_EQ(GetForegroundWindow(), shell.window(kWelcomeLabel));
}

TEST_F(Win32ShellTest, MonitorsAndFoldersComeFromTheSystem) {
    const std::vector<Monitor> monitors = shell.monitors();
    ASSERT_FALSE(monitors.empty());
    for (const Monitor& m : monitors) {
        EXPECT_GT(m.bounds.w, 0);
        EXPECT_GT(m.bounds.h, 0);
        EXPECT_GT(m.work_area.w, 0);
        EXPECT_GT(m.work_area.h, 0);
        EXPECT_GE(m.work_area.x, m.bounds.x);
        EXPECT_GE(m.work_area.y, m.bounds.y);
        EXPECT_LE(m.work_area.x + m.work_area.w, m.bounds.x + m.bounds.w);
        EXPECT_LE(m.work_area.y + m.work_area.h, m.bounds.y + m.bounds.h);
        EXPECT_DOUBLE_EQ(m.scale, 1.0);
    }
    const auto primary = shell.primary_monitor();
    ASSERT_TRUE(primary);
    EXPECT_LE(primary->bounds.x, 0);
    EXPECT_LE(primary->bounds.y, 0);

    const auto roaming = shell.roaming_data_dir();
    const auto local = shell.local_data_dir();
    ASSERT_TRUE(roaming);
    ASSERT_TRUE(local);
    EXPECT_TRUE(roaming->is_absolute());
    EXPECT_TRUE(std::filesystem::is_directory(*roaming));
    EXPECT_TRUE(std::filesystem::is_directory(*local));
    EXPECT_NE(*roaming, *local);
    EXPECT_EQ(roaming->filename(), "Roaming");
    EXPECT_EQ(local->filename(), "Local");
}

TEST_F(Win32ShellTest, EventsReachThePagesOnTheMainThreadInTheOrderTheyWereEmitted) {
    RecordingView card;
    RecordingView popup;
    shell.set_view(kCardLabel, &card);
    shell.set_view(kPopupLabel, &popup);
    // The pages have called the host: their bridges take events from now on.
    shell.page_spoke(kCardLabel);
    shell.page_spoke(kPopupLabel);

    EXPECT_FALSE(shell.emit_to("nothing", "dismiss", nullptr));
    ASSERT_TRUE(shell.emit_all("settings", Json{{"zone", "UTC"}}));
    OrderedJson selection;
    selection["text"] = "1730793600";
    selection["anchor"] = Json::array({1, 2, 3, 4});
    ASSERT_TRUE(shell.emit_ordered_to(kCardLabel, "selection", selection));

    constexpr int kThreads = 4;
    constexpr int kEach = 50;
    std::mutex order_mutex;
    std::vector<std::string> emitted;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                std::lock_guard lock(order_mutex);
                const Json payload = t * 1000 + i;
                emitted.push_back(R"({"event":"dismiss","payload":)" + to_compact_json(payload) +
                                  "}");
                shell.emit_to(kCardLabel, "dismiss", payload);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    // Nothing reaches a page outside the main thread's loop.
    EXPECT_TRUE(card.messages().empty());

    const std::size_t expected = 2 + kThreads * kEach;
    ASSERT_TRUE(pump_messages_until([&] { return card.messages().size() >= expected; }));
    const std::vector<std::string> got = card.messages();
    ASSERT_EQ(got.size(), expected);
    EXPECT_EQ(got[0], R"({"event":"settings","payload":{"zone":"UTC"}})");
    EXPECT_EQ(got[1],
              R"({"event":"selection","payload":{"text":"1730793600","anchor":[1,2,3,4]}})");
    EXPECT_EQ(std::vector<std::string>(got.begin() + 2, got.end()), emitted);
    EXPECT_EQ(popup.messages(), std::vector<std::string>{got[0]});
}

// The waiting program's rest: nothing rests while a window is up; with every window hidden the
// pages spare memory at once and are suspended after the quiet period; a window shown brings its
// page back, running and drawn, before it appears.
TEST_F(Win32ShellTest, PagesRestOnlyWithEveryWindowHiddenAndComeBackBeforeTheirWindow) {
    RecordingView card(shell.window(kCardLabel));
    RecordingView popup(shell.window(kPopupLabel));
    RecordingView welcome(shell.window(kWelcomeLabel));
    ASSERT_TRUE(shell.show(kWelcomeLabel));
    shell.set_view(kCardLabel, &card);
    shell.set_view(kPopupLabel, &popup);
    shell.set_view(kWelcomeLabel, &welcome);
    // Each view is drawn as its window is.
    EXPECT_EQ(card.take_calls(), Calls{"invisible"});
    EXPECT_EQ(popup.take_calls(), Calls{"invisible"});
    EXPECT_EQ(welcome.take_calls(), Calls{"visible+shown"});

    shell.rest_when_quiet(std::chrono::seconds(1));
    ASSERT_TRUE(shell.show_on_top_without_activation(kCardLabel));
    ASSERT_TRUE(shell.hide(kWelcomeLabel));
    EXPECT_EQ(card.take_calls(), Calls{"visible"});
    EXPECT_EQ(welcome.take_calls(), Calls{"invisible"});
    // Twice the quiet period with the card up: nothing rests further.
    testing::pump_until([] { return false; }, 2000);
    for (RecordingView* view : {&card, &popup, &welcome}) EXPECT_EQ(view->take_calls(), Calls{});

    // The last window hidden: memory at once, suspension after the quiet period.
    ASSERT_TRUE(shell.hide(kCardLabel));
    EXPECT_EQ(card.take_calls(), (Calls{"invisible", "memory_low"}));
    EXPECT_EQ(popup.take_calls(), Calls{"memory_low"});
    EXPECT_EQ(welcome.take_calls(), Calls{"memory_low"});
    ASSERT_TRUE(testing::pump_until(
        [&] { return card.suspended() && popup.suspended() && welcome.suspended(); }));
    for (RecordingView* view : {&card, &popup, &welcome}) {
        EXPECT_EQ(view->take_calls(), Calls{"suspend"});
    }
    // Hiding a hidden window wakes nothing.
    ASSERT_TRUE(shell.hide(kPopupLabel));
    EXPECT_EQ(popup.take_calls(), Calls{});

    // Shown: running, at full memory and drawn before the window appears; the others rest on.
    ASSERT_TRUE(shell.show(kPopupLabel));
    EXPECT_EQ(popup.take_calls(), (Calls{"resume", "memory_normal", "visible"}));
    EXPECT_EQ(card.take_calls(), Calls{});
    ASSERT_TRUE(shell.hide(kPopupLabel));
    EXPECT_EQ(popup.take_calls(), (Calls{"invisible", "memory_low"}));

    // A window shown within the quiet period stops it.
    ASSERT_TRUE(shell.show(kWelcomeLabel));
    testing::pump_until([] { return false; }, 2000);
    EXPECT_EQ(welcome.take_calls(), (Calls{"resume", "memory_normal", "visible"}));
    EXPECT_EQ(popup.take_calls(), Calls{});
}

TEST_F(Win32ShellTest, AMessageForASuspendedPageWakesItFirstAndItRestsAgain) {
    RecordingView card(shell.window(kCardLabel));
    shell.set_view(kCardLabel, &card);
    shell.page_spoke(kCardLabel);
    // Made with every window hidden, the pages rest as after a hide.
    shell.rest_when_quiet(std::chrono::seconds(1));
    ASSERT_TRUE(testing::pump_until([&] { return card.suspended(); }));
    EXPECT_EQ(card.take_calls(), (Calls{"invisible", "memory_low", "suspend"}));

    // The card's page must answer a selection now, its window still hidden.
    ASSERT_TRUE(shell.emit_to(kCardLabel, "selection", Json{{"text", "1730793600"}}));
    ASSERT_TRUE(testing::pump_until([&] { return !card.messages().empty(); }));
    EXPECT_EQ(card.take_calls(), (Calls{"resume", "message"}));
    // A page that is awake takes messages as they come.
    ASSERT_TRUE(shell.emit_to(kCardLabel, "dismiss", nullptr));
    ASSERT_TRUE(testing::pump_until([&] { return card.messages().size() == 2; }));
    EXPECT_EQ(card.take_calls(), Calls{"message"});
    // No window shown: after another quiet period it sleeps again.
    ASSERT_TRUE(testing::pump_until([&] { return card.suspended(); }));
    EXPECT_EQ(card.take_calls(), Calls{"suspend"});
}

TEST(Win32MainThread, TheLoopHandsMessagesToHandlersAndEndsWithTheStatusGiven) {
    ASSERT_TRUE(init_main_thread());
    constexpr UINT kPing = WM_APP + 40;
    std::atomic<int> pings{0};
    add_message_handler([&](const MSG& message) {
        if (message.hwnd != nullptr || message.message != kPing) return false;
        ++pings;
        return true;
    });
    const DWORD main_thread = GetCurrentThreadId();
    std::thread other([&] {
        PostThreadMessageW(main_thread, kPing, 0, 0);
        post_to_main([] { quit_message_loop(7); });
    });
    other.join();
    EXPECT_EQ(run_message_loop(), 7);
    EXPECT_EQ(pings.load(), 1);
}

}  // namespace
}  // namespace marlowen
