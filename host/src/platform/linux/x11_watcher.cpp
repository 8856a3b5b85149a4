/*
 * Provides the X11 backend that the shared watcher skeleton drives: capture connections handed to
 * X11CaptureSources, and a gesture thread that selects XInput2 raw button events on the root
 * window and feeds left-button presses and releases, with pointer position and Alt state, to a
 * GestureDetector. start_gestures opens the hook connection and an eventfd, selects the events and
 * starts the thread; stop_gestures writes to the eventfd to wake the thread's poll, joins it, then
 * closes the connection and the descriptor. over_card and double_click_time query the desktop on
 * the hook connection.
 */
#include "platform/linux/x11_watcher.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <optional>
#include <thread>

#include "app/watcher_skeleton.hpp"
#include "platform/linux/x11_capture_sources.hpp"
#include "platform/linux/x11_settings.hpp"
#include "platform/linux/x11_support.hpp"
#include "watcher/gesture_detector.hpp"

namespace marlowen {

namespace {

// The core number of the primary button, compared with a raw event's detail.
constexpr int kLeftButton = 1;

// Opens the default display and registers it with the shared error trap, so its errors raise a
// flag instead of reaching the previous handler.
Display* open_trapped_display() {
    Display* display = XOpenDisplay(nullptr);
    if (display) x11::trap_errors_of(display);
    return display;
}

// The X11 desktop's part of the watcher. The gesture thread owns the hook connection, the
// capture thread the capture connection; no connection is shared between threads.
class X11WatcherBackend final : public WatcherBackend {
  public:
    explicit X11WatcherBackend(unsigned long card_window) : m_card_window(card_window) {
        // Installed before any connection is opened, so errors of the first trapped connection
        // already raise a flag.
        x11::install_error_trap();
    }
    // Ends the hook thread before the connection and descriptor it reads are destroyed.
    ~X11WatcherBackend() override { stop_gestures(); }

    std::unique_ptr<CaptureSources> open_capture_sources() override {
        Display* display = open_trapped_display();
        if (display == nullptr) return nullptr;
        return std::make_unique<X11CaptureSources>(display);
    }

    void start_gestures(GestureHooks hooks) override {
        m_hook_display = open_trapped_display();
        // The eventfd starts at 0, non-blocking and closed on exec; without a display it is not
        // created and m_wake stays -1.
        if (m_hook_display) m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        // The thread needs a connection, a wake descriptor and XInput 2.1 raw events; otherwise no
        // gestures are ever seen.
        if (m_wake >= 0 && select_raw_buttons()) {
            m_hook_thread = std::jthread(
                [this, hooks = std::move(hooks)](std::stop_token stop) { hook_loop(hooks, stop); });
        }
    }

    void stop_gestures() override {
        if (m_hook_thread.joinable()) {
            m_hook_thread.request_stop();
            // An eventfd write takes an 8-byte count; adding 1 makes it readable, which ends the
            // thread's poll.
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto written = write(m_wake, &one, sizeof one);
            // Joined before anything is closed, since the thread polls both the connection and the
            // eventfd.
            m_hook_thread.join();
        }
        // Reset to null and m_wake to -1 below, so a second call from the destructor skips the
        // closing.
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

    // Over the card when the top-level window under the point is the card's (or its frame).
    bool over_card(ScreenPoint p) override {
        // 0 means the card window is unknown.
        if (m_card_window == 0) return false;
        const Window root = DefaultRootWindow(m_hook_display);
        int x = 0, y = 0;
        Window under = None;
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
    bool select_raw_buttons() {
        int event = 0, error = 0;
        // Stores the opcode that hook_loop compares with each generic event's extension field.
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
        // The sync inside the check surfaces a rejected selection here instead of in a later
        // check.
        return !x11::failed_since_last_check(m_hook_display);
    }

    std::optional<ButtonEvent> button_event(Time stamp) {
        const Window root = DefaultRootWindow(m_hook_display);
        Window root_return = None, child = None;
        int x = 0, y = 0, window_x = 0, window_y = 0;
        unsigned int mask = 0;
        // Coordinates are the root's; mask holds the modifier and button state at the time of the
        // query.
        if (!XQueryPointer(m_hook_display, root, &root_return, &child, &x, &y, &window_x, &window_y,
                           &mask)) {
            return std::nullopt;  // the pointer is on another screen
        }
        // Alt is read as Mod1; the steady clock time is local, while stamp keeps the raw event's
        // server time.
        return ButtonEvent{ScreenPoint{x, y}, std::chrono::steady_clock::now(),
                           (mask & Mod1Mask) != 0, stamp};
    }

    void hook_loop(GestureHooks hooks, std::stop_token stop) {
        GestureDetector detector(std::move(hooks));
        // Waits on both the X socket and the eventfd.
        pollfd fds[2] = {{ConnectionNumber(m_hook_display), POLLIN, 0}, {m_wake, POLLIN, 0}};
        while (!stop.stop_requested()) {
            // XPending also reads what the socket holds, so every event Xlib has buffered is
            // handled before poll sleeps again.
            while (XPending(m_hook_display) > 0) {
                XEvent event;
                XNextEvent(m_hook_display, &event);
                XGenericEventCookie& cookie = event.xcookie;
                // Only XInput generic events carry raw button data; other events on this
                // connection are dropped.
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
            // Blocks without timeout until an X event or the eventfd write arrives; the eventfd is
            // not read back, so after a stop it stays readable.
            poll(fds, 2, -1);
        }
    }

    unsigned long m_card_window;
    Display* m_hook_display = nullptr;
    int m_xi_opcode = 0;
    int m_wake = -1;
    std::jthread m_hook_thread;
};

}  // namespace

// The skeleton gets the core and the main-thread poster; the backend gets only the card window id.
std::unique_ptr<SelectionWatcher> make_x11_watcher(HostCore& core, X11WatcherHooks hooks) {
    return make_selection_watcher(core, std::move(hooks.post_to_main),
                                  std::make_unique<X11WatcherBackend>(hooks.card_window));
}

}  // namespace marlowen
