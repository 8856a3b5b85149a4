#pragma once

#include <windows.h>

#include <future>
#include <mutex>
#include <thread>

#include "watcher/gesture_detector.hpp"

namespace marlowen {

// The system-wide low-level mouse hook, on a thread of its own that runs the message loop the
// system calls the hook procedure from. Left-button presses and releases go to the gesture
// detector; nothing else is looked at, and no input is ever swallowed.
class Win32MouseHook {
  public:
    explicit Win32MouseHook(GestureHooks hooks) : m_detector(std::move(hooks)) {}
    ~Win32MouseHook() { stop(); }
    Win32MouseHook(const Win32MouseHook&) = delete;
    Win32MouseHook& operator=(const Win32MouseHook&) = delete;

    // Starts the hook thread and returns once it has tried to install the hook: true when the
    // hook is in place. When it is not, the thread still runs and no gesture is ever seen.
    // Throws std::system_error when the thread cannot be started. Later calls do nothing.
    bool start();
    // Ends the message loop, removes the hook and joins the thread; safe to call again.
    void stop();

  private:
    static LRESULT CALLBACK procedure(int code, WPARAM message, LPARAM data);
    struct Started {
        DWORD thread_id = 0;
        bool installed = false;
    };
    void run(std::promise<Started>& started);

    GestureDetector m_detector;
    std::mutex m_mutex;  // start and stop
    bool m_started = false;
    bool m_installed = false;
    DWORD m_thread_id = 0;
    std::thread m_thread;
};

// True when the top-level window under the point is `root` (or the point lies on one of its
// child windows). False for no window.
bool is_over_window(HWND root, ScreenPoint point);

}  // namespace marlowen
