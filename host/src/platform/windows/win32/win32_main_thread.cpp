/*
 * Runs the main thread's message loop and lets other threads hand it work. A TaskQueue's wake-up
 * posts kRunTasks to a message-only window, whose procedure drains the queue, so tasks also run
 * inside modal loops that dispatch messages. init_main_thread records the thread's id and creates
 * that window; until then the wake-up fails. Registered handlers see each message before it is
 * translated and dispatched.
 */
#include "platform/windows/win32/win32_main_thread.hpp"

#include <vector>

#include "base/task_queue.hpp"

namespace marlowen {
namespace {

constexpr UINT kRunTasks = WM_APP + 1;
constexpr wchar_t kClassName[] = L"Marlowen.MainThread";

DWORD g_main_thread = 0;
HWND g_task_window = nullptr;
std::vector<MessageHandler> g_handlers;  // main thread only

TaskQueue& tasks() {
    static TaskQueue queue([] {
        // The queue's wake-up: false while no window exists or when the post fails; how the queue
        // reacts to false is TaskQueue's concern.
        return g_task_window != nullptr && PostMessageW(g_task_window, kRunTasks, 0, 0) != 0;
    });
    return queue;
}

LRESULT CALLBACK task_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == kRunTasks) {
        tasks().run_pending();
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

bool handled(const MSG& message) {
    // Handlers are asked in the order they were added; the first that returns true stops the rest
    // and the message is not dispatched.
    for (const MessageHandler& handler : g_handlers) {
        if (handler(message)) return true;
    }
    return false;
}

// One message; false when the loop is to end.
bool pump_one(int& status) {
    MSG message;
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    // GetMessageW gives 0 for WM_QUIT, whose wParam is the status passed to PostQuitMessage, and
    // -1 on error, reported here as status 1.
    if (got == 0) {
        status = static_cast<int>(message.wParam);
        return false;
    }
    if (got == -1) {
        status = 1;
        return false;
    }
    if (!handled(message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return true;
}

}  // namespace

bool init_main_thread() {
    g_main_thread = GetCurrentThreadId();
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = task_window_proc;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = kClassName;
    // An already registered class is accepted, so a repeated call still goes on to create a
    // window.
    if (RegisterClassExW(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        return false;
    }
    // HWND_MESSAGE makes the window message-only: never shown, and not reached by broadcasts.
    g_task_window = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    window_class.hInstance, nullptr);
    return g_task_window != nullptr;
}

bool on_main_thread() { return GetCurrentThreadId() == g_main_thread; }

HWND main_thread_window() { return g_task_window; }

void post_to_main(std::function<void()> task) { tasks().post(std::move(task)); }

void run_on_main(std::function<void()> task) {
    if (on_main_thread()) {
        try {
            task();
        } catch (...) {
            // As for queued tasks: nothing unwinds into the caller's loop.
        }
        return;
    }
    post_to_main(std::move(task));
}

void add_message_handler(MessageHandler handler) { g_handlers.push_back(std::move(handler)); }

int run_message_loop() {
    int status = 0;
    while (pump_one(status)) {
    }
    return status;
}

bool pump_messages_until(const std::function<bool()>& done) {
    int status = 0;
    while (!done()) {
        if (!pump_one(status)) {
            // Keep the request to quit for the outer loop.
            PostQuitMessage(status);
            return false;
        }
    }
    return true;
}

void quit_message_loop(int status) {
    // PostQuitMessage posts to the calling thread's queue, so it must run on the main thread to
    // end this loop.
    run_on_main([status] { PostQuitMessage(status); });
}

}  // namespace marlowen
