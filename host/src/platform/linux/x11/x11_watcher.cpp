/*
 * Provides the X11 backend that the shared watcher skeleton drives: capture connections handed to
 * X11CaptureSources, and a gesture thread that reads XInput2 raw left-button presses and releases
 * on the root window and feeds them, with the pointer's position and Alt state, to a
 * GestureDetector. start_gestures opens the hook connection and starts the thread; stop_gestures
 * wakes it through a WakeFd, joins it and closes the connection. over_card and double_click_time
 * query the desktop on the hook connection.
 */
#include "platform/linux/x11/x11_watcher.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <poll.h>

#include <optional>
#include <thread>

#include "platform/linux/posix/wake_fd.hpp"
#include "platform/linux/x11/x11_capture_sources.hpp"
#include "platform/linux/x11/x11_settings.hpp"
#include "platform/linux/x11/x11_support.hpp"
#include "watcher/gesture_detector.hpp"
#include "watcher/watcher_skeleton.hpp"

namespace marlowen {

namespace {

// The core number of the primary button, compared with a raw event's detail.
constexpr int kLeftButton = 1;

// The X11 desktop's part of the watcher. The gesture thread owns the hook connection, the
// capture thread the capture connection; no connection is shared between threads.
class X11WatcherBackend final : public WatcherBackend {
  public:
    explicit X11WatcherBackend(unsigned long card_window) : m_card_window(card_window) {
        // Installed before any connection is opened, so errors of the first trapped connection
        // already raise a flag.
        x11::install_error_trap();
    }
    // Ends the hook thread before the connection and wake descriptor it reads are destroyed.
    ~X11WatcherBackend() override { stop_gestures(); }

    std::unique_ptr<CaptureSources> open_capture_sources() override {
        Display* display = x11::open_trapped_display();
        // Without a display there are no capture sources; the connection passes to
        // X11CaptureSources.
        if (display == nullptr) return nullptr;
        return std::make_unique<X11CaptureSources>(display);
    }

    void start_gestures(GestureHooks hooks) override {
        m_hook_display = x11::open_trapped_display();
        // No thread starts without both a connection and a wake descriptor; a connection already
        // opened stays open until stop_gestures.
        if (!m_hook_display || !m_wake.valid()) return;
        const auto opcode =
            x11::select_raw_events(m_hook_display, {XI_RawButtonPress, XI_RawButtonRelease});
        // Without XInput 2.1 no thread starts and no gestures are seen.
        if (opcode) {
            m_xi_opcode = *opcode;
            m_hook_thread = std::jthread(
                [this, hooks = std::move(hooks)](std::stop_token stop) { hook_loop(hooks, stop); });
        }
    }

    void stop_gestures() override {
        if (m_hook_thread.joinable()) {
            // The stop request comes before the wake, so the woken loop sees it; joining before
            // the close keeps the thread off a closed connection.
            m_hook_thread.request_stop();
            m_wake.wake();
            m_hook_thread.join();
        }
        x11::close_trapped_display(m_hook_display);
    }

    // Over the card when the top-level window under the point is the card's (or its frame).
    bool over_card(ScreenPoint p) override {
        if (m_card_window == 0) return false;
        const Window root = DefaultRootWindow(m_hook_display);
        int x = 0, y = 0;
        Window under = None;
        // Translating root to root gives in under the root's child at the point: the top-level
        // window or its frame.
        const bool found =
            XTranslateCoordinates(m_hook_display, root, root, p.x, p.y, &x, &y, &under);
        const auto card = x11::top_level_of(m_hook_display, m_card_window);
        // Discards any error, e.g. from a card window that has vanished, so it cannot surface in a
        // later check.
        x11::failed_since_last_check(m_hook_display);
        return found && under != None && card && *card == under;
    }

    std::chrono::milliseconds double_click_time() override {
        return x11::desktop_double_click_time(m_hook_display);
    }

  private:
    std::optional<ButtonEvent> button_event(Time stamp) {
        // Position and modifiers come from a fresh pointer query, not from the raw event; only the
        // server time is taken from the event.
        const auto pointer = x11::query_pointer(m_hook_display);
        if (!pointer) return std::nullopt;
        return ButtonEvent{ScreenPoint{pointer->x, pointer->y}, std::chrono::steady_clock::now(),
                           (pointer->modifiers & Mod1Mask) != 0, stamp};
    }

    void hook_loop(GestureHooks hooks, std::stop_token stop) {
        GestureDetector detector(std::move(hooks));
        pollfd fds[2] = {{ConnectionNumber(m_hook_display), POLLIN, 0}, {m_wake.fd(), POLLIN, 0}};
        while (!stop.stop_requested()) {
            // XPending also reads what the socket holds, so every event Xlib has buffered is
            // handled before poll sleeps again.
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
                // The needed fields are copied first, because freeing the cookie releases the data
                // raw points to.
                XFreeEventData(m_hook_display, &cookie);
                if (!left) continue;
                const auto button = button_event(stamp);
                if (!button) continue;
                if (type == XI_RawButtonPress) detector.on_press(*button);
                if (type == XI_RawButtonRelease) detector.on_release(*button);
            }
            // Blocks without timeout until an X event or stop_gestures' wake arrives, then the
            // stop flag is checked again.
            poll(fds, 2, -1);
        }
    }

    unsigned long m_card_window;
    Display* m_hook_display = nullptr;
    int m_xi_opcode = 0;
    WakeFd m_wake;
    std::jthread m_hook_thread;
};

}  // namespace

std::unique_ptr<SelectionWatcher> make_x11_watcher(WatcherSetup setup) {
    // 0 stays 0, which over_card reads as an unknown card window.
    const auto card_window = static_cast<unsigned long>(setup.card_window);
    return make_selection_watcher(std::move(setup),
                                  std::make_unique<X11WatcherBackend>(card_window));
}

}  // namespace marlowen
