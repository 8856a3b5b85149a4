#include "platform/windows/win32/win32_mouse_hook.hpp"

namespace marlowen {

namespace {

// The system calls the procedure without a context argument; each hook thread runs one hook.
thread_local GestureDetector* t_detector = nullptr;

ButtonEvent button_event(const MSLLHOOKSTRUCT& info) {
    return ButtonEvent{
        ScreenPoint{static_cast<std::int32_t>(info.pt.x), static_cast<std::int32_t>(info.pt.y)},
        std::chrono::steady_clock::now(),
        // High bit set: the key is down now.
        GetAsyncKeyState(VK_MENU) < 0,
        info.time,
    };
}

}  // namespace

bool is_over_window(HWND root, ScreenPoint point) {
    if (!root) return false;
    const HWND under = WindowFromPoint(POINT{point.x, point.y});
    return under && GetAncestor(under, GA_ROOT) == root;
}

LRESULT CALLBACK Win32MouseHook::procedure(int code, WPARAM message, LPARAM data) {
    // Quick work only: the system gives up on a hook that keeps the mouse waiting.
    if (code >= 0 && t_detector && (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP)) {
        const auto& info = *reinterpret_cast<const MSLLHOOKSTRUCT*>(data);
        if (message == WM_LBUTTONDOWN) {
            t_detector->on_press(button_event(info));
        } else {
            t_detector->on_release(button_event(info));
        }
    }
    return CallNextHookEx(nullptr, code, message, data);
}

void Win32MouseHook::run(std::promise<Started>& started) {
    t_detector = &m_detector;
    // The thread's message queue must exist before stop() can post to it.
    MSG message;
    PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    const HHOOK hook = SetWindowsHookExW(WH_MOUSE_LL, procedure, nullptr, 0);
    started.set_value(Started{GetCurrentThreadId(), hook != nullptr});

    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (hook) UnhookWindowsHookEx(hook);
    t_detector = nullptr;
}

bool Win32MouseHook::start() {
    std::lock_guard lock(m_mutex);
    if (m_started) return m_installed;
    std::promise<Started> started;
    std::future<Started> answer = started.get_future();
    m_thread = std::thread([this, &started] { run(started); });
    m_started = true;
    const Started result = answer.get();
    m_thread_id = result.thread_id;
    m_installed = result.installed;
    return m_installed;
}

void Win32MouseHook::stop() {
    std::lock_guard lock(m_mutex);
    if (!m_thread.joinable()) return;
    PostThreadMessageW(m_thread_id, WM_QUIT, 0, 0);
    m_thread.join();
}

}  // namespace marlowen
