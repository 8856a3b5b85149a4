#include "platform/linux/x11_watcher.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <mutex>
#include <optional>
#include <thread>

#include "app/host_core.hpp"
#include "app/host_gesture_hooks.hpp"
#include "base/shell.hpp"
#include "platform/linux/x11_capture_sources.hpp"
#include "platform/linux/x11_settings.hpp"
#include "platform/linux/x11_support.hpp"
#include "watcher/capture_channel.hpp"
#include "watcher/capture_worker.hpp"
#include "watcher/gesture_detector.hpp"

namespace marlowen {

namespace {

constexpr int kLeftButton = 1;

// Both threads live from start() to stop(). The hook thread owns the hook connection, the
// capture worker the capture connection; no connection is shared between threads.
class X11Watcher final : public SelectionWatcher {
  public:
    X11Watcher(HostCore& core, X11WatcherHooks hooks) : m_core(core), m_hooks(std::move(hooks)) {}
    ~X11Watcher() override { stop(); }

    void start() override {
        std::lock_guard lock(m_mutex);
        if (m_started) return;
        m_started = true;
        x11::install_error_trap();

        if (Display* display = x11::open_trapped_display()) {
            m_sources.emplace(display);
            m_worker.emplace([this] { return m_core.state().browsers_allowed(); }, m_core.shell(),
                             m_core.clock(), *m_sources);
            m_channel.open();
            m_capture_thread =
                std::jthread([this](std::stop_token stop) { m_worker->run(m_channel, stop); });
        }
        m_hook_display = x11::open_trapped_display();
        if (m_hook_display) m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (m_wake >= 0 && select_raw_buttons()) {
            m_hook_thread = std::jthread([this](std::stop_token stop) { hook_loop(stop); });
        }
    }

    void request_forced_capture() override { m_channel.send(CaptureRequest{CaptureKind::Forced}); }

    void stop() override {
        std::lock_guard lock(m_mutex);
        if (m_hook_thread.joinable()) {
            m_hook_thread.request_stop();
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto written = write(m_wake, &one, sizeof one);
            m_hook_thread.join();
        }
        if (m_capture_thread.joinable()) {
            m_capture_thread.request_stop();
            m_channel.close();
            m_capture_thread.join();
        }
        m_channel.close();
        m_worker.reset();
        m_sources.reset();
        if (m_hook_display) {
            x11::stop_trapping(m_hook_display);
            XCloseDisplay(m_hook_display);
            m_hook_display = nullptr;
        }
        if (m_wake >= 0) {
            close(m_wake);
            m_wake = -1;
        }
    }

  private:
    bool select_raw_buttons() {
        int event = 0, error = 0;
        if (!XQueryExtension(m_hook_display, "XInputExtension", &m_xi_opcode, &event, &error)) {
            return false;
        }
        int major = 2, minor = 1;  // raw events reach the root whatever grabs are active
        if (XIQueryVersion(m_hook_display, &major, &minor) != Success) return false;
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_RawButtonPress);
        XISetMask(bits, XI_RawButtonRelease);
        XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
        XISelectEvents(m_hook_display, DefaultRootWindow(m_hook_display), &mask, 1);
        return !x11::failed_since_last_check(m_hook_display);
    }

    GestureHooks gesture_hooks() {
        return host_gesture_hooks(
            m_core, m_hooks.post_to_main, m_channel, [this](ScreenPoint p) { return over_card(p); },
            [this] { return x11::desktop_double_click_time(m_hook_display); });
    }

    // Over the card when the top-level window under the point is the card's (or its frame).
    bool over_card(ScreenPoint p) {
        if (m_hooks.card_window == 0) return false;
        const Window root = DefaultRootWindow(m_hook_display);
        int x = 0, y = 0;
        Window under = None;
        const bool found =
            XTranslateCoordinates(m_hook_display, root, root, p.x, p.y, &x, &y, &under);
        const auto card = x11::top_level_of(m_hook_display, m_hooks.card_window);
        x11::failed_since_last_check(m_hook_display);
        return found && under != None && card && *card == under;
    }

    std::optional<ButtonEvent> button_event(Time stamp) {
        const Window root = DefaultRootWindow(m_hook_display);
        Window root_return = None, child = None;
        int x = 0, y = 0, window_x = 0, window_y = 0;
        unsigned int mask = 0;
        if (!XQueryPointer(m_hook_display, root, &root_return, &child, &x, &y, &window_x, &window_y,
                           &mask)) {
            return std::nullopt;  // the pointer is on another screen
        }
        return ButtonEvent{ScreenPoint{x, y}, std::chrono::steady_clock::now(),
                           (mask & Mod1Mask) != 0, stamp};
    }

    void hook_loop(std::stop_token stop) {
        GestureDetector detector(gesture_hooks());
        pollfd fds[2] = {{ConnectionNumber(m_hook_display), POLLIN, 0}, {m_wake, POLLIN, 0}};
        while (!stop.stop_requested()) {
            while (XPending(m_hook_display) > 0) {
                XEvent event;
                XNextEvent(m_hook_display, &event);
                XGenericEventCookie& cookie = event.xcookie;
                if (cookie.type != GenericEvent || cookie.extension != m_xi_opcode) continue;
                if (!XGetEventData(m_hook_display, &cookie)) continue;
                const auto* raw = static_cast<const XIRawEvent*>(cookie.data);
                const int type = cookie.evtype;
                const bool left = raw->detail == kLeftButton;
                const Time stamp = raw->time;
                XFreeEventData(m_hook_display, &cookie);
                if (!left) continue;
                const auto button = button_event(stamp);
                if (!button) continue;
                if (type == XI_RawButtonPress) detector.on_press(*button);
                if (type == XI_RawButtonRelease) detector.on_release(*button);
            }
            poll(fds, 2, -1);
        }
    }

    HostCore& m_core;
    X11WatcherHooks m_hooks;
    std::mutex m_mutex;  // start and stop
    bool m_started = false;
    CaptureChannel m_channel;
    std::optional<X11CaptureSources> m_sources;
    std::optional<CaptureWorker> m_worker;
    Display* m_hook_display = nullptr;
    int m_xi_opcode = 0;
    int m_wake = -1;
    std::jthread m_capture_thread;
    std::jthread m_hook_thread;
};

}  // namespace

std::unique_ptr<SelectionWatcher> make_x11_watcher(HostCore& core, X11WatcherHooks hooks) {
    return std::make_unique<X11Watcher>(core, std::move(hooks));
}

}  // namespace marlowen
