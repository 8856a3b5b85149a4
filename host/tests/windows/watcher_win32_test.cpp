// The selection watcher's system calls, made for real: under Wine in the test stage, on Windows
// when run there. UI Automation has no place here: Wine offers no text pattern to read.

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/windows/win32/win32_capture_sources.hpp"
#include "platform/windows/win32/win32_copy_system.hpp"
#include "platform/windows/win32/win32_foreground.hpp"
#include "platform/windows/win32/win32_handle.hpp"
#include "platform/windows/win32/win32_mouse_hook.hpp"
#include "platform/windows/win32/win32_text.hpp"
#include "platform/windows/win32/win32_watcher.hpp"
#include "support/core_fixture.hpp"
#include "watcher/capture_worker.hpp"
#include "watcher/windows_simulated_copy.hpp"
#include "windows/uia_fakes.hpp"

namespace marlowen {
namespace {

using namespace std::chrono_literals;

// A named event as the maker's other programs hold one: auto-reset, not signalled.
class NamedEvent {
  public:
    explicit NamedEvent(std::string_view name)
        : m_handle(CreateEventW(nullptr, FALSE, FALSE, widen(name).c_str())) {}
    bool created() const { return m_handle.valid(); }
    bool signalled() const { return WaitForSingleObject(m_handle.get(), 0) == WAIT_OBJECT_0; }

  private:
    Handle m_handle;
};

bool event_exists(std::string_view name) {
    return Handle(OpenEventW(SYNCHRONIZE, FALSE, widen(name).c_str())).valid();
}

// A window of this process on a thread of its own with its message loop, so that it answers
// keys and the clipboard while the test's thread blocks. With `text` it holds an edit control
// with that text selected and focused, like an editor with a selection.
class WindowThread {
  public:
    WindowThread(RECT bounds, std::wstring text) {
        std::promise<std::pair<HWND, DWORD>> made;
        auto window = made.get_future();
        m_thread = std::thread([&] {
            const HWND top = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"marlowen test",
                                             WS_POPUP | WS_VISIBLE, bounds.left, bounds.top,
                                             bounds.right - bounds.left, bounds.bottom - bounds.top,
                                             nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
            if (top && !text.empty()) {
                const HWND edit = CreateWindowExW(
                    0, L"EDIT", text.c_str(), WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0,
                    bounds.right - bounds.left, bounds.bottom - bounds.top, top, nullptr,
                    GetModuleHandleW(nullptr), nullptr);
                SetForegroundWindow(top);
                SetFocus(edit);
                SendMessageW(edit, EM_SETSEL, 0, -1);
            } else if (top) {
                SetForegroundWindow(top);
            }
            made.set_value({top, GetCurrentThreadId()});
            MSG message;
            while (GetMessageW(&message, nullptr, 0, 0) > 0) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            if (top) DestroyWindow(top);
        });
        std::tie(m_window, m_thread_id) = window.get();
    }
    ~WindowThread() {
        PostThreadMessageW(m_thread_id, WM_QUIT, 0, 0);
        m_thread.join();
    }
    WindowThread(const WindowThread&) = delete;
    WindowThread& operator=(const WindowThread&) = delete;

    HWND window() const { return m_window; }

  private:
    std::thread m_thread;
    HWND m_window = nullptr;
    DWORD m_thread_id = 0;
};

std::string own_executable_name() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::string full = narrow(std::wstring_view(path, length));
    return full.substr(full.rfind('\\') + 1);
}

TEST(Win32BorrowEvents, SignalledWhenAnotherProgramMadeThemNeverCreated) {
    Win32CopySystem system;
    // Nobody made them: signalling does nothing and creates nothing.
    system.signal_event(kBorrowEvent);
    EXPECT_FALSE(event_exists(kBorrowEvent));

    NamedEvent borrow(kBorrowEvent);
    NamedEvent end(kBorrowEndEvent);
    ASSERT_TRUE(borrow.created() && end.created());
    system.signal_event(kBorrowEvent);
    EXPECT_TRUE(borrow.signalled());
    EXPECT_FALSE(end.signalled());
    system.signal_event(kBorrowEndEvent);
    EXPECT_TRUE(end.signalled());
    EXPECT_FALSE(borrow.signalled());
}

TEST(Win32Clipboard, TextGoesInAndComesBackUnitForUnit) {
    Win32CopySystem system;
    // An unpaired surrogate too: a restored clipboard must be the user's, not a mended copy.
    const std::u16string text = {u'h', u'\u00E9', 0xD83D, 0xDE00, u' ', 0xDC00, u'!'};
    const std::uint32_t before = system.clipboard_sequence();
    ASSERT_TRUE(system.write_clipboard_text(text));
    EXPECT_NE(system.clipboard_sequence(), before);
    EXPECT_TRUE(system.clipboard_has(kTextFormat));
    EXPECT_EQ(system.read_clipboard_text(), text);

    ASSERT_TRUE(system.clear_clipboard());
    EXPECT_FALSE(system.clipboard_has(kTextFormat));
    EXPECT_EQ(system.read_clipboard_text(), std::nullopt);
}

TEST(Win32SimulatedCopy, CopiesTheSelectionOfTheFocusedEditAndRestoresTheClipboard) {
    NamedEvent borrow(kBorrowEvent);
    NamedEvent end(kBorrowEndEvent);
    WindowThread editor(RECT{40, 40, 440, 80}, L"  1730793600 ");
    {
        Win32CopySystem system;
        ASSERT_TRUE(system.write_clipboard_text(u"hello"));
    }

    Win32CopySystem system;
    EXPECT_EQ(simulated_copy(system), u"  1730793600 ");
    EXPECT_EQ(system.read_clipboard_text(), u"hello");
    EXPECT_TRUE(borrow.signalled());
    EXPECT_TRUE(end.signalled());
}

// Puts formats on the clipboard as another program would, from a window of its own; reads one
// format's bytes back.
class ClipboardWriter {
  public:
    ClipboardWriter()
        : m_window(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   GetModuleHandleW(nullptr), nullptr)) {}
    ~ClipboardWriter() { DestroyWindow(m_window); }
    ClipboardWriter(const ClipboardWriter&) = delete;
    ClipboardWriter& operator=(const ClipboardWriter&) = delete;

    bool put(const std::vector<std::pair<UINT, std::string>>& formats) {
        if (!OpenClipboard(m_window)) return false;
        bool all = EmptyClipboard() != FALSE;
        for (const auto& [format, bytes] : formats) {
            const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
            std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
            GlobalUnlock(block);
            all = all && SetClipboardData(format, block) != nullptr;
        }
        CloseClipboard();
        return all;
    }

    // The first `length` bytes of the format, or nothing when it is not there.
    static std::optional<std::string> bytes(UINT format, std::size_t length) {
        if (!OpenClipboard(nullptr)) return std::nullopt;
        std::optional<std::string> out;
        if (const HANDLE data = GetClipboardData(format); data && GlobalSize(data) >= length) {
            out = std::string(static_cast<const char*>(GlobalLock(data)), length);
            GlobalUnlock(data);
        }
        CloseClipboard();
        return out;
    }

  private:
    HWND m_window;
};

std::string utf16_bytes(std::u16string_view text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2) +
           std::string(2, '\0');
}

// The user's text, an HTML clip and a program's own registered format all come back as they
// were, byte for byte.
TEST(Win32SimulatedCopy, EveryFormatOfTheUsersClipboardComesBack) {
    WindowThread editor(RECT{40, 40, 440, 80}, L"  1730793600 ");
    const UINT html = RegisterClipboardFormatW(L"HTML Format");
    const UINT own = RegisterClipboardFormatW(L"Marlowen Test Private Data");
    const std::string text = utf16_bytes(u"hello");
    const std::string clip =
        "Version:0.9\r\nStartHTML:0\r\nEndHTML:0\r\n<html><body><b>hello</b></body></html>";
    const std::string data("\x01\x00\xFF\x7Fprivate", 11);
    {
        ClipboardWriter writer;
        ASSERT_TRUE(writer.put({{CF_UNICODETEXT, text}, {html, clip}, {own, data}}));
    }

    Win32CopySystem system;
    EXPECT_EQ(simulated_copy(system), u"  1730793600 ");
    EXPECT_EQ(ClipboardWriter::bytes(CF_UNICODETEXT, text.size()), text);
    EXPECT_EQ(ClipboardWriter::bytes(html, clip.size()), clip);
    EXPECT_EQ(ClipboardWriter::bytes(own, data.size()), data);
}

// A handle of the owner's own cannot be put back: no key is sent, the clipboard stays as it was.
TEST(Win32SimulatedCopy, AFormatThatCannotBeSavedLeavesTheClipboardAlone) {
    WindowThread editor(RECT{40, 40, 440, 80}, L"1730793600");
    const std::string text = utf16_bytes(u"hello");
    ClipboardWriter writer;
    ASSERT_TRUE(writer.put({{CF_UNICODETEXT, text}, {CF_PRIVATEFIRST, "handle"}}));
    Win32CopySystem system;
    const std::uint32_t before = system.clipboard_sequence();

    EXPECT_EQ(simulated_copy(system), std::nullopt);
    EXPECT_EQ(system.clipboard_sequence(), before);
    EXPECT_EQ(ClipboardWriter::bytes(CF_UNICODETEXT, text.size()), text);
}

TEST(Win32SimulatedCopy, WithNothingCopiedTheClipboardIsLeftAlone) {
    // A window without an edit control: Ctrl+C copies nothing.
    WindowThread plain(RECT{40, 40, 440, 80}, L"");
    Win32CopySystem system;
    ASSERT_TRUE(system.write_clipboard_text(u"hello"));
    const std::uint32_t before = system.clipboard_sequence();
    const auto start = std::chrono::steady_clock::now();

    EXPECT_EQ(simulated_copy(system), std::nullopt);
    EXPECT_GE(std::chrono::steady_clock::now() - start, kCopyWait);
    EXPECT_EQ(system.clipboard_sequence(), before);
    EXPECT_EQ(system.read_clipboard_text(), u"hello");
}

TEST(Win32Foreground, NamesTheExecutableOfTheForegroundWindowsProcess) {
    WindowThread window(RECT{60, 60, 260, 160}, L"");
    ASSERT_EQ(GetForegroundWindow(), window.window());
    const AppIdentity app = foreground_identity();
    EXPECT_EQ(app.name, own_executable_name());
    EXPECT_EQ(app.id, app.name);
}

TEST(Win32Foreground, AProcessThatCannotBeOpenedHasNoName) {
    EXPECT_EQ(process_identity(0), (AppIdentity{}));
    EXPECT_EQ(process_identity(0xFFFFFFF0), (AppIdentity{}));
}

TEST(Win32MouseHook, TheCardIsTheWindowUnderThePointOrItsChildren) {
    WindowThread card(RECT{300, 300, 500, 400}, L"x");
    EXPECT_TRUE(is_over_window(card.window(), ScreenPoint{310, 310}));
    EXPECT_TRUE(is_over_window(card.window(), ScreenPoint{450, 350}));  // on the edit child
    EXPECT_FALSE(is_over_window(card.window(), ScreenPoint{100, 600}));
    EXPECT_FALSE(is_over_window(nullptr, ScreenPoint{310, 310}));
}

// What the hook handed to the gesture detector's surroundings.
struct Seen {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<CaptureRequest> captures;
    int dismissals = 0;

    bool wait_for_captures(std::size_t count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 5s, [&] { return captures.size() >= count; });
    }
};

// The point travels with the button event itself: a separate pointer move may still be on its
// way when the button is handled.
void click(int x, int y, DWORD flags) {
    // Normalised to 0..65535 across the screen, rounded up so that the system's scaling back
    // lands on the same pixel.
    const auto normalise = [](int value, int size) {
        return static_cast<LONG>((static_cast<long long>(value) * 65536 + size - 1) / size);
    };
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = normalise(x, GetSystemMetrics(SM_CXSCREEN));
    input.mi.dy = normalise(y, GetSystemMetrics(SM_CYSCREEN));
    input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &input, sizeof(INPUT));
}

void key(WORD virtual_key, DWORD flags) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtual_key;
    input.ki.dwFlags = flags;
    SendInput(1, &input, sizeof(INPUT));
}

TEST(Win32MouseHook, InstallsSeesADragADoubleClickAndAltAndComesOut) {
    Seen seen;
    Win32MouseHook hook(GestureHooks{
        .over_card = [](ScreenPoint) { return false; },
        .double_click_time = [] { return std::chrono::milliseconds(GetDoubleClickTime()); },
        .card_shown = [] { return true; },
        .dismiss =
            [&] {
                std::lock_guard lock(seen.mutex);
                ++seen.dismissals;
            },
        .capture =
            [&](CaptureRequest request) {
                std::lock_guard lock(seen.mutex);
                seen.captures.push_back(std::move(request));
                seen.changed.notify_all();
            },
    });
    ASSERT_TRUE(hook.start());

    click(100, 100, MOUSEEVENTF_LEFTDOWN);
    click(130, 100, MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(seen.wait_for_captures(1));
    // Right-button traffic is not looked at.
    click(300, 300, MOUSEEVENTF_RIGHTDOWN);
    click(300, 300, MOUSEEVENTF_RIGHTUP);
    // A second click where the first release was, at once: a double click.
    click(130, 100, MOUSEEVENTF_LEFTDOWN);
    click(130, 100, MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(seen.wait_for_captures(2));
    // A drag ended with Alt held, far from the last release.
    key(VK_MENU, 0);
    click(400, 400, MOUSEEVENTF_LEFTDOWN);
    click(400, 440, MOUSEEVENTF_LEFTUP);
    key(VK_MENU, KEYEVENTF_KEYUP);
    ASSERT_TRUE(seen.wait_for_captures(3));
    hook.stop();

    std::lock_guard lock(seen.mutex);
    ASSERT_EQ(seen.captures.size(), 3u);
    EXPECT_EQ(seen.captures[0].kind, CaptureKind::Gesture);
    ASSERT_TRUE(seen.captures[0].gesture);
    EXPECT_EQ(seen.captures[0].gesture->press, (ScreenPoint{100, 100}));
    EXPECT_EQ(seen.captures[0].gesture->release, (ScreenPoint{130, 100}));
    EXPECT_TRUE(seen.captures[0].gesture->drag);
    ASSERT_TRUE(seen.captures[1].gesture);
    EXPECT_FALSE(seen.captures[1].gesture->drag);
    EXPECT_EQ(seen.captures[1].kind, CaptureKind::Gesture);
    EXPECT_EQ(seen.captures[2].kind, CaptureKind::GestureWithAlt);
    // Each left press outside the card while it is shown dismissed it.
    EXPECT_EQ(seen.dismissals, 3);
}

// The whole watcher on a core: the hook sees real presses, the card is a real window, and the
// card-shown flag is the shared state's.
class Win32WatcherTest : public testing::CoreTest {
  protected:
    // Tasks handed to the main thread, run by the test.
    std::size_t posted_count() {
        std::lock_guard lock(m_mutex);
        return m_posted.size();
    }
    void run_posted() {
        std::vector<std::function<void()>> tasks;
        {
            std::lock_guard lock(m_mutex);
            tasks.swap(m_posted);
        }
        for (auto& task : tasks) task();
    }
    WatcherSetup setup(HostCore& host, HWND card) {
        WatcherSetup made = watcher_setup(host, [this](std::function<void()> task) {
            std::lock_guard lock(m_mutex);
            m_posted.push_back(std::move(task));
        });
        made.card_window = reinterpret_cast<std::uintptr_t>(card);
        return made;
    }

  private:
    std::mutex m_mutex;
    std::vector<std::function<void()>> m_posted;
};

bool wait_until(const std::function<bool()>& done) {
    for (int i = 0; i < 500 && !done(); ++i) std::this_thread::sleep_for(10ms);
    return done();
}

TEST_F(Win32WatcherTest, APressOutsideTheShownCardDismissesItOnTheMainThreadOneOnItDoesNot) {
    HostCore& host = start();
    WindowThread card(RECT{300, 300, 500, 400}, L"");
    auto watcher = make_win32_watcher(setup(host, card.window()));
    watcher->start();

    // Nothing shown: no dismissal.
    click(100, 600, MOUSEEVENTF_LEFTDOWN);
    click(100, 600, MOUSEEVENTF_LEFTUP);
    host.state().set_card_shown(true);
    // On the card itself: no dismissal either.
    click(350, 350, MOUSEEVENTF_LEFTDOWN);
    click(350, 350, MOUSEEVENTF_LEFTUP);
    click(120, 650, MOUSEEVENTF_LEFTDOWN);
    click(120, 650, MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(wait_until([&] { return posted_count() >= 1; }));
    // A dismissal wrongly posted for the press on the card would come first; give the press
    // after it time to be seen too.
    std::this_thread::sleep_for(300ms);
    watcher->stop();
    watcher->stop();  // twice is harmless

    run_posted();
    const auto dismissals = shell.emissions_of("dismiss");
    ASSERT_EQ(dismissals.size(), 1u);
    EXPECT_EQ(dismissals[0].target, "card");
    EXPECT_EQ(dismissals[0].payload, Json(nullptr));
}

// The capture worker on the real capture sources, with only UI Automation stood in: the
// foreground process, the pointer, the clipboard and Ctrl+C are the system's.
class Win32CaptureTest : public testing::CoreTest {
  protected:
    std::vector<testing::Emission> capture(testing::UiaOffer offer, CaptureKind kind) {
        HostCore& host = start();
        testing::UiaDesktop automation(std::move(offer));
        const auto reader = automation.reader();
        Win32CaptureSources sources(*reader);
        SystemClock system_clock;
        CaptureWorker worker([&host] { return host.state().browsers_allowed(); }, shell,
                             system_clock, sources);
        worker.handle(CaptureRequest{kind}, {});
        return shell.emissions_of("selection");
    }
};

TEST_F(Win32CaptureTest, ForcedWithoutATextPatternCopiesAndPutsTheClipboardBack) {
    WindowThread editor(RECT{40, 40, 440, 80}, L"  1730793600 ");
    {
        Win32CopySystem system;
        ASSERT_TRUE(system.write_clipboard_text(u"hello"));
    }
    // The pointer may take a moment to get there on a virtual display.
    SetCursorPos(700, 500);
    ASSERT_TRUE(wait_until([] {
        POINT point{};
        return GetCursorPos(&point) && point.x == 700 && point.y == 500;
    }));
    testing::UiaOffer offer;
    offer.pattern = false;

    const auto events = capture(offer, CaptureKind::Forced);
    ASSERT_EQ(events.size(), 1u);
    const Json& event = events[0].payload;
    EXPECT_EQ(event["text"], "1730793600");
    EXPECT_EQ(event["force"], true);
    EXPECT_EQ(event["alt"], false);
    // The box above the pointer.
    EXPECT_EQ(event["anchor"], Json::parse(R"({"x":700,"y":482,"w":1,"h":18,"physical":true})"));
    EXPECT_EQ(event["app"]["name"], own_executable_name());
    Win32CopySystem system;
    EXPECT_EQ(system.read_clipboard_text(), u"hello");
}

TEST_F(Win32CaptureTest, AGestureWithoutATextPatternCopiesNothing) {
    WindowThread editor(RECT{40, 40, 440, 80}, L"1730793600");
    Win32CopySystem system;
    ASSERT_TRUE(system.write_clipboard_text(u"hello"));
    const std::uint32_t before = system.clipboard_sequence();
    testing::UiaOffer offer;
    offer.pattern = false;

    EXPECT_TRUE(capture(offer, CaptureKind::Gesture).empty());
    EXPECT_EQ(system.clipboard_sequence(), before);
}

TEST_F(Win32CaptureTest, ASelectionReadThroughUiAutomationIsAnchoredOnItsRectangles) {
    WindowThread window(RECT{60, 60, 260, 160}, L"");
    testing::UiaOffer offer;
    offer.text = L" 2024-11-05 16:00:00\n";
    offer.rectangles = std::vector<double>{100, 500, 80, 18, 100, 518, 50, 18};

    // The foreground window is this program's own: a gesture there never counts, the shortcut
    // reads it.
    EXPECT_TRUE(capture(offer, CaptureKind::GestureWithAlt).empty());
    const auto events = capture(offer, CaptureKind::Forced);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].ordered_text,
              R"({"text":"2024-11-05 16:00:00","anchor":{"x":100.0,"y":500.0,"w":80.0,"h":36.0,)"
              R"("physical":true},"force":true,"alt":false,"app":{"name":")" +
                  own_executable_name() + R"(","id":")" + own_executable_name() + R"("}})");
}

}  // namespace
}  // namespace marlowen
