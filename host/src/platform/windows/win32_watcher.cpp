#include "platform/windows/win32_watcher.hpp"

#include <objbase.h>

#include <mutex>
#include <thread>

#include "app/host_core.hpp"
#include "app/host_gesture_hooks.hpp"
#include "base/shell.hpp"
#include "platform/windows/uia_selection_reader.hpp"
#include "platform/windows/win32_capture_sources.hpp"
#include "platform/windows/win32_mouse_hook.hpp"
#include "watcher/capture_channel.hpp"
#include "watcher/capture_worker.hpp"

namespace marlowen {

namespace {

// Both threads live from start() to stop().
class Win32Watcher final : public SelectionWatcher {
  public:
    Win32Watcher(HostCore& core, Win32WatcherHooks hooks)
        : m_core(core), m_hooks(std::move(hooks)), m_hook(gesture_hooks()) {}
    ~Win32Watcher() override { stop(); }

    void start() override {
        std::lock_guard lock(m_mutex);
        if (m_started) return;
        m_started = true;
        m_channel.open();
        m_capture_thread = std::jthread([this](std::stop_token stop) { capture_loop(stop); });
        // A hook that cannot be installed leaves forced captures working.
        m_hook.start();
    }

    void request_forced_capture() override { m_channel.send(CaptureRequest{CaptureKind::Forced}); }

    void stop() override {
        std::lock_guard lock(m_mutex);
        m_hook.stop();
        if (m_capture_thread.joinable()) {
            m_capture_thread.request_stop();
            m_channel.close();
            m_capture_thread.join();
        }
        m_channel.close();
    }

  private:
    void capture_loop(std::stop_token stop) {
        const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        if (auto reader = UiaSelectionReader::create()) {
            Win32CaptureSources sources(*reader);
            CaptureWorker worker([this] { return m_core.state().browsers_allowed(); },
                                 m_core.shell(), m_core.clock(), sources);
            worker.run(m_channel, stop);
        } else {
            // Without UI Automation nothing can be captured: requests are dropped from now on.
            m_channel.close();
        }
        if (SUCCEEDED(com)) CoUninitialize();
    }

    GestureHooks gesture_hooks() {
        // The popup and the welcome window do not count: only the card's clicks are its own.
        return host_gesture_hooks(
            m_core, m_hooks.post_to_main, m_channel,
            [this](ScreenPoint p) { return is_over_window(m_hooks.card_window, p); },
            [] { return std::chrono::milliseconds(GetDoubleClickTime()); });
    }

    HostCore& m_core;
    Win32WatcherHooks m_hooks;
    std::mutex m_mutex;  // start and stop
    bool m_started = false;
    CaptureChannel m_channel;
    Win32MouseHook m_hook;
    std::jthread m_capture_thread;
};

}  // namespace

std::unique_ptr<SelectionWatcher> make_win32_watcher(HostCore& core, Win32WatcherHooks hooks) {
    return std::make_unique<Win32Watcher>(core, std::move(hooks));
}

}  // namespace marlowen
