/*
 * Watches the selection under a Wayland session and feeds capture requests to the shared watcher
 * skeleton. A single watch thread polls four descriptors: an eventfd used for wake-ups, a timerfd
 * that ends the settle wait, the Wayland connection and an XWayland display. Each change of
 * PRIMARY increases a generation number in `Shared` and arms the settle timer. When the selection
 * has settled, the thread reads its text (when data-control supplies it) and tags it with that
 * generation. It then sends a gesture carrying the same number. On the capture worker's thread,
 * `WlCaptureSources` accepts a gesture only while its number is still the latest. For forced
 * captures it asks the watch thread to read, over the eventfd and a condition variable.
 * `start_gestures` has to run before events flow, and `stop_gestures` joins the thread before the
 * display is closed.
 */
#include "platform/linux/wl_watcher.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/watcher_skeleton.hpp"
#include "platform/linux/wl_data_control.hpp"
#include "platform/linux/wl_desktop_ipc.hpp"
#include "platform/linux/x11_capture_sources.hpp"
#include "platform/linux/x11_support.hpp"
#include "watcher/selection_settle.hpp"

namespace marlowen {
namespace {

using Clock = std::chrono::steady_clock;

// How long the owner of a selection may take to hand its text over: a busy machine schedules
// it late, and a late pill is better than none.
constexpr std::chrono::milliseconds kReadWait{1000};

// Marks the session as Wayland and adds the compositor's globals, so `choose_desktop_sources` can
// see which protocols the compositor offers.
SessionFacts session_facts(SessionFacts facts, const WlDataControl* wayland) {
    facts.wayland_display = wayland != nullptr;
    if (wayland) facts.globals = wayland->globals();
    return facts;
}

// The state the watch thread and the capture worker share, each item under its own lock.
struct Shared {
    // The latest selection's number, and the text read for it when it settled.
    std::mutex selection_mutex;
    // Increased once for each change of PRIMARY by the watch thread; a settled gesture carries it
    // as `press_stamp`.
    std::uint64_t generation = 0;
    // The generation that `read_text` was read for. The worker uses the text only when this equals
    // `generation`.
    std::uint64_t read_generation = 0;
    std::optional<std::string> read_text;

    std::mutex pointer_mutex;
    std::optional<SeenPointer> last_pointer;

    // A forced capture's read, done by the thread that owns the Wayland connection.
    std::mutex ask_mutex;
    // Signalled by the watch thread once `answer` is set. The worker waits on it under
    // `ask_mutex`.
    std::condition_variable asked;
    // The pending forced read. The watch thread clears it when it takes the request, and the
    // worker clears it when its wait times out.
    std::optional<WlSelection> ask;
    bool answered = false;
    std::optional<std::string> answer;
};

// The capture worker's view of a Wayland desktop. XWayland still serves what X11 can see: the
// PRIMARY selection on desktops that copy native selections into it, the CLIPBOARD there, and
// the focused program and the pointer when they belong to an X11 window.
class WlCaptureSources final : public CaptureSources {
  public:
    // `x_display` may be null; `m_x11` then stays empty and every XWayland fallback returns
    // nothing.
    WlCaptureSources(DesktopSources sources, Display* x_display, Shared& shared, int wake,
                     DesktopReport report)
        : m_sources(sources), m_shared(shared), m_wake(wake), m_report(std::move(report)) {
        if (x_display) m_x11.emplace(x_display);
    }

    // Resets `m_focused` on every call so that `cursor()` only uses the window found by this call.
    // When a pid is known but its executable path is empty, the result is an empty identity, with
    // no fallback to X11.
    AppIdentity foreground_app() override {
        m_focused.reset();
        switch (m_sources.focus) {
            case FocusFeed::Sway:
                m_focused = sway_focused();
                break;
            case FocusFeed::Hyprland:
                m_focused = hyprland_focused();
                break;
            case FocusFeed::GnomeExtension:
            case FocusFeed::KWinScript:
                // These feeds give a pid but no window geometry, so the content rect is left
                // empty.
                if (m_report.focused_pid) m_focused = FocusedWindow{m_report.focused_pid(), {}};
                break;
            default:
                break;
        }
        if (m_focused && m_focused->pid > 0) {
            const std::string path = executable_of(m_focused->pid);
            if (path.empty()) return {};
            AppIdentity app = identity_from_executable(path, '/');
            app.own = m_focused->pid == static_cast<long>(getpid());
            return app;
        }
        return m_x11 ? m_x11->foreground_app() : AppIdentity{};
    }

    // A gesture is answered only for the generation it was made for. For example, if the selection
    // settles as generation 5 and changes again to 6 before this runs, the request stamped 5
    // returns nothing.
    std::optional<SelectedText> selected_text(const CaptureRequest& request) override {
        const bool forced = request.kind == CaptureKind::Forced;
        if (!forced) {
            if (!request.gesture) return std::nullopt;
            std::lock_guard lock(m_shared.selection_mutex);
            // A newer selection is on its way; this one is stale.
            if (m_shared.generation != request.gesture->press_stamp) return std::nullopt;
            if (data_control()) {
                // Either the settle-time read failed or it belongs to an older generation.
                if (m_shared.read_generation != m_shared.generation || !m_shared.read_text) {
                    return std::nullopt;
                }
                return SelectedText{*m_shared.read_text};
            }
        }
        // Reached by forced captures, and by gestures when the feed is XWayland's PRIMARY, which
        // is then read through X11.
        if (data_control()) {
            auto text = ask_watch_thread(WlSelection::Primary);
            if (!text) return std::nullopt;
            return SelectedText{std::move(*text)};
        }
        if (!m_x11) return std::nullopt;
        return m_x11->selected_text(CaptureRequest{CaptureKind::Forced});
    }

    // Only a forced capture falls back to the clipboard. Data-control reads it through the watch
    // thread, and otherwise XWayland's CLIPBOARD is read.
    std::optional<std::string> fallback_text(const CaptureRequest& request) override {
        if (request.kind != CaptureKind::Forced) return std::nullopt;
        if (data_control()) return ask_watch_thread(WlSelection::Clipboard);
        return m_x11 ? m_x11->fallback_text(request) : std::nullopt;
    }

    // Each feed falls through to XWayland's pointer when it gives nothing. The Fallback feed
    // instead returns `fallback_pointer`'s answer, which is based on the last XWayland motion and
    // the focused window's content rect.
    std::optional<ScreenPoint> cursor() override {
        switch (m_sources.pointer) {
            case PointerFeed::Hyprland:
                if (auto p = hyprland_pointer()) return p;
                break;
            case PointerFeed::GnomeExtension:
            case PointerFeed::KWinScript:
                if (m_report.pointer) {
                    if (auto p = m_report.pointer()) return p;
                }
                break;
            case PointerFeed::Fallback: {
                std::optional<SeenPointer> seen;
                {
                    std::lock_guard lock(m_shared.pointer_mutex);
                    seen = m_shared.last_pointer;
                }
                std::optional<Rect> content;
                if (m_focused) content = m_focused->content;
                if (!content && m_sources.focus == FocusFeed::Sway) {
                    if (const auto focused = sway_focused()) content = focused->content;
                }
                return fallback_pointer(seen, Clock::now(), content);
            }
            default:
                break;
        }
        return m_x11 ? m_x11->cursor() : std::nullopt;
    }

  private:
    bool data_control() const {
        return m_sources.selection == SelectionFeed::ExtDataControl ||
               m_sources.selection == SelectionFeed::WlrDataControl;
    }

    // The worker clears any previous answer before it wakes the thread, so it cannot pick up a
    // stale reply. `wait_for` releases `ask_mutex` while it waits, which lets the watch thread
    // answer. The wait is 2000 ms, twice the watch thread's own 1000 ms read limit. Both a timeout
    // and an empty read give nothing.
    std::optional<std::string> ask_watch_thread(WlSelection which) {
        std::unique_lock lock(m_shared.ask_mutex);
        m_shared.ask = which;
        m_shared.answered = false;
        m_shared.answer.reset();
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = write(m_wake, &one, sizeof one);
        if (!m_shared.asked.wait_for(lock, kReadWait * 2, [&] { return m_shared.answered; })) {
            m_shared.ask.reset();
            return std::nullopt;
        }
        return std::move(m_shared.answer);
    }

    DesktopSources m_sources;
    Shared& m_shared;
    // The eventfd owned and closed by the backend. Each 8-byte write adds to its counter.
    int m_wake;
    DesktopReport m_report;
    std::optional<X11CaptureSources> m_x11;
    std::optional<FocusedWindow> m_focused;  // as foreground_app() last found it
};

// The Wayland desktop's part of the watcher: a settled change of the selection is the gesture.
// Sources, the wake-up and the settle timer exist from construction, so that the capture
// thread, which the skeleton may start before the gestures, finds them.
class WlWatcherBackend final : public WatcherBackend {
  public:
    // The X error trap is installed before any display opens. If either descriptor cannot be
    // created, construction stops early, and `open_capture_sources` and `start_gestures` then do
    // nothing. If the data-control watch cannot start, the feed drops to XWayland's PRIMARY, so
    // the later checks read from X11.
    WlWatcherBackend(SessionFacts session, DesktopReport report,
                     std::unique_ptr<WlDataControl> wayland)
        : m_report(std::move(report)), m_wayland(std::move(wayland)) {
        x11::install_error_trap();
        m_sources = choose_desktop_sources(session_facts(std::move(session), m_wayland.get()));
        m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        m_timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
        if (m_wake < 0 || m_timer < 0) return;
        const bool data_control =
            m_sources.selection != SelectionFeed::XWaylandPrimary &&
            m_wayland->watch(m_sources.selection, [this](WlSelection which, bool has_text) {
                // Only PRIMARY changes count as gestures. CLIPBOARD is read only on a forced
                // capture.
                if (which == WlSelection::Primary) selection_changed(has_text);
            });
        if (!data_control) m_sources.selection = SelectionFeed::XWaylandPrimary;
    }
    // The thread is stopped first, so it is no longer polling or reading the descriptors when they
    // are closed.
    ~WlWatcherBackend() override {
        stop_gestures();
        for (int fd : {m_wake, m_timer}) {
            if (fd >= 0) close(fd);
        }
    }

    // Every sources object opens its own XWayland display, which may be null.
    std::unique_ptr<CaptureSources> open_capture_sources() override {
        if (m_wake < 0) return nullptr;
        return std::make_unique<WlCaptureSources>(m_sources, x11::open_trapped_display(), m_shared,
                                                  m_wake, m_report);
    }

    // XFixes selection events are requested only when XWayland's PRIMARY is the feed; raw pointer
    // motion is requested in every case.
    void start_gestures(GestureHooks hooks) override {
        if (m_wake < 0 || m_timer < 0) return;
        m_hooks = std::move(hooks);
        m_watch_display = x11::open_trapped_display();
        if (m_watch_display) watch_x11(!wayland_feed());
        // What came in while setting up was the old selection; the watch thread is not running
        // yet, so the rule is still this thread's alone.
        m_settle.watching();
        m_watch_thread = std::jthread([this](std::stop_token stop) { watch_loop(stop); });
    }

    // `request_stop` cannot interrupt the endless `poll`, so the eventfd is written to wake it.
    // The display is closed only after the join, because the watch thread reads it. A second call
    // does nothing.
    void stop_gestures() override {
        if (m_watch_thread.joinable()) {
            m_watch_thread.request_stop();
            wake();
            m_watch_thread.join();
        }
        if (m_watch_display) {
            x11::stop_trapping(m_watch_display);
            XCloseDisplay(m_watch_display);
            m_watch_display = nullptr;
        }
    }

    // Nobody's clicks can be seen here, over the card or elsewhere.
    bool over_card(ScreenPoint) override { return false; }
    // Zero, because clicks are not visible under this backend.
    std::chrono::milliseconds double_click_time() override { return {}; }

  private:
    // The selection comes from data-control; otherwise from XWayland's PRIMARY.
    bool wayland_feed() const { return m_sources.selection != SelectionFeed::XWaylandPrimary; }

    void wake() {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = write(m_wake, &one, sizeof one);
    }

    // PRIMARY's changes of owner when it is the selection's source; and, everywhere, the pointer
    // XWayland sees, as the fallback for desktops that do not tell where the pointer is.
    void watch_x11(bool primary) {
        Window root = DefaultRootWindow(m_watch_display);
        int event = 0, error = 0;
        if (primary && XFixesQueryExtension(m_watch_display, &m_fixes_event_base, &error)) {
            XFixesSelectSelectionInput(m_watch_display, root, XA_PRIMARY,
                                       XFixesSetSelectionOwnerNotifyMask);
            m_fixes = true;
        }
        // Raw motion is selected on the root for all master devices, so motion is reported
        // whichever window the pointer is over. `XIQueryVersion` may lower the version it was
        // asked for.
        if (XQueryExtension(m_watch_display, "XInputExtension", &m_xi_opcode, &event, &error)) {
            int major = 2, minor = 1;
            if (XIQueryVersion(m_watch_display, &major, &minor) == Success) {
                unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
                XISetMask(bits, XI_RawMotion);
                XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
                XISelectEvents(m_watch_display, root, &mask, 1);
            }
        }
        x11::failed_since_last_check(m_watch_display);
    }

    // The generation is increased under the lock, so a worker that is comparing stamps sees either
    // the old value or the new one. A `due` of nothing disarms the timer.
    void selection_changed(bool has_content) {
        {
            std::lock_guard lock(m_shared.selection_mutex);
            ++m_shared.generation;
        }
        // Nobody's clicks can be seen here: a new selection is what sends the card away.
        if (m_hooks.card_shown && m_hooks.card_shown()) m_hooks.dismiss();
        const auto due = m_settle.changed(Clock::now(), has_content);
        arm(due);
    }

    // A zeroed `itimerspec` disarms the timerfd, and `it_interval` stays zero, so the timer fires
    // only once. The wait is at least 1 ns, because a zero value would disarm the timer instead of
    // firing it. For example, 1.5 s gives tv_sec 1 and tv_nsec 500000000.
    void arm(std::optional<Clock::time_point> due) {
        itimerspec spec{};
        if (due) {
            const auto wait = std::max(std::chrono::nanoseconds(1), *due - Clock::now());
            spec.it_value.tv_sec = static_cast<time_t>(wait.count() / 1'000'000'000);
            spec.it_value.tv_nsec = static_cast<long>(wait.count() % 1'000'000'000);
        }
        timerfd_settime(m_timer, 0, &spec, nullptr);
    }

    // Reading the expiry count empties the timerfd so that `poll` stops reporting it. If the
    // settle rule says it is not yet time, the timer is armed again for its deadline. The
    // generation is taken before the read, and the read happens outside the lock because it may
    // take up to 1000 ms.
    void settled() {
        std::uint64_t expired = 0;
        [[maybe_unused]] const auto got = read(m_timer, &expired, sizeof expired);
        if (!m_settle.settled(Clock::now())) {
            arm(m_settle.deadline());
            return;
        }
        std::uint64_t generation = 0;
        {
            std::lock_guard lock(m_shared.selection_mutex);
            generation = m_shared.generation;
        }
        // The text is read now, while it is the selection that settled.
        if (wayland_feed()) {
            auto text = m_wayland->read(WlSelection::Primary, kReadWait);
            std::lock_guard lock(m_shared.selection_mutex);
            m_shared.read_generation = generation;
            m_shared.read_text = std::move(text);
        }
        GestureTrace trace;
        trace.press_stamp = generation;
        trace.settled = true;
        m_hooks.capture(CaptureRequest{CaptureKind::Gesture, trace});
    }

    // Reading the eventfd resets its counter. Wake-ups from `stop_gestures` find no request and
    // simply return. The request is taken and answered under the lock, but the read itself, which
    // may take up to 1000 ms, runs outside it.
    void answer_forced_read() {
        std::uint64_t count = 0;
        [[maybe_unused]] const auto got = read(m_wake, &count, sizeof count);
        std::optional<WlSelection> which;
        {
            std::lock_guard lock(m_shared.ask_mutex);
            which = m_shared.ask;
            m_shared.ask.reset();
        }
        if (!which) return;
        auto text = m_wayland->read(*which, kReadWait);
        {
            std::lock_guard lock(m_shared.ask_mutex);
            m_shared.answer = std::move(text);
            m_shared.answered = true;
        }
        m_shared.asked.notify_all();
    }

    // Xlib may already hold events that it read from the socket, and `poll` would not report
    // those. The queue is therefore emptied before every poll.
    void take_x11_events() {
        while (XPending(m_watch_display) > 0) {
            XEvent event;
            XNextEvent(m_watch_display, &event);
            if (m_fixes && event.type == m_fixes_event_base + XFixesSelectionNotify) {
                const auto& change = reinterpret_cast<XFixesSelectionNotifyEvent&>(event);
                // The program's own selections (text selected in its windows) never count.
                if (change.owner != None &&
                    x11::client_pid(m_watch_display, change.owner) == getpid()) {
                    continue;
                }
                // An owner of None means PRIMARY was cleared, which counts as a change without
                // content.
                selection_changed(change.owner != None);
                continue;
            }
            XGenericEventCookie& cookie = event.xcookie;
            if (cookie.type != GenericEvent || cookie.extension != m_xi_opcode) continue;
            // The data of a generic event has to be fetched before `evtype` can be trusted, and
            // freed once it has been checked.
            if (!XGetEventData(m_watch_display, &cookie)) continue;
            const bool motion = cookie.evtype == XI_RawMotion;
            XFreeEventData(m_watch_display, &cookie);
            if (motion) note_pointer();
        }
    }

    // Raw motion carries device movement but not screen position, so the position is queried from
    // the root and stamped with the current time.
    void note_pointer() {
        Window root = None, child = None;
        int x = 0, y = 0, wx = 0, wy = 0;
        unsigned int mask = 0;
        if (!XQueryPointer(m_watch_display, DefaultRootWindow(m_watch_display), &root, &child, &x,
                           &y, &wx, &wy, &mask)) {
            return;
        }
        std::lock_guard lock(m_shared.pointer_mutex);
        m_shared.last_pointer = SeenPointer{ScreenPoint{x, y}, Clock::now()};
    }

    // `prepare` is matched by `finish` on every pass, including when `poll` fails or another
    // descriptor woke it. `poll` ignores descriptors of -1. If `finish` fails, the thread ends and
    // no more changes are seen.
    void watch_loop(std::stop_token stop) {
        const bool wayland = wayland_feed();
        while (!stop.stop_requested()) {
            if (wayland) m_wayland->prepare();
            if (m_watch_display) take_x11_events();
            pollfd fds[4] = {{m_wake, POLLIN, 0},
                             {m_timer, POLLIN, 0},
                             {wayland ? m_wayland->fd() : -1, POLLIN, 0},
                             {m_watch_display ? ConnectionNumber(m_watch_display) : -1, POLLIN, 0}};
            const int ready = poll(fds, 4, -1);
            if (wayland) {
                const bool readable = ready > 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR));
                if (!m_wayland->finish(readable)) return;  // the compositor went away
            }
            // Covers a failed poll, for example one interrupted by a signal.
            if (ready <= 0) continue;
            if (fds[0].revents & POLLIN) answer_forced_read();
            if (fds[1].revents & POLLIN) settled();
        }
    }

    DesktopReport m_report;
    std::unique_ptr<WlDataControl> m_wayland;
    DesktopSources m_sources;
    GestureHooks m_hooks;
    SelectionSettle m_settle;  // the watch thread's alone
    Shared m_shared;
    Display* m_watch_display = nullptr;
    int m_fixes_event_base = 0;
    bool m_fixes = false;
    int m_xi_opcode = -1;
    // -1 until it is created; every entry point checks for it.
    int m_wake = -1;
    int m_timer = -1;
    std::jthread m_watch_thread;
};

}  // namespace

// Returns nothing when no Wayland compositor accepts a connection.
std::unique_ptr<SelectionWatcher> make_wl_watcher(HostCore& core, X11WatcherHooks hooks,
                                                  SessionFacts session, DesktopReport report) {
    auto wayland = WlDataControl::connect();
    if (!wayland) return nullptr;
    return make_selection_watcher(core, std::move(hooks.post_to_main),
                                  std::make_unique<WlWatcherBackend>(
                                      std::move(session), std::move(report), std::move(wayland)));
}

}  // namespace marlowen
