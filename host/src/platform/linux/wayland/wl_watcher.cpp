#include "platform/linux/wayland/wl_watcher.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/linux/posix/posix_descriptor.hpp"
#include "platform/linux/posix/wake_fd.hpp"
#include "platform/linux/wayland/wl_data_control.hpp"
#include "platform/linux/wayland/wl_desktop_ipc.hpp"
#include "platform/linux/wayland/wl_toplevels.hpp"
#include "platform/linux/x11/x11_capture_sources.hpp"
#include "platform/linux/x11/x11_support.hpp"
#include "watcher/current_selection.hpp"
#include "watcher/forced_read.hpp"
#include "watcher/selection_settle.hpp"
#include "watcher/watcher_skeleton.hpp"

namespace marlowen {
namespace {

using Clock = std::chrono::steady_clock;

// How long the owner of a selection may take to hand its text over: a busy machine schedules
// it late, and a late pill is better than none.
constexpr std::chrono::milliseconds kReadWait{1000};

SessionFacts session_facts(SessionFacts facts, const WlDataControl* wayland) {
    facts.wayland_display = wayland != nullptr;
    if (wayland) facts.globals = wayland->globals();
    return facts;
}

// What the watch thread and the capture worker share, each item under its own lock.
struct WatchState {
    CurrentSelection selection;

    std::mutex pointer_mutex;
    std::optional<SeenPointer> last_pointer;

    // A forced capture's read, done by the thread that owns the Wayland connection.
    ForcedRead reads;
};

WlSelection wl_selection(ReadWhich which) {
    return which == ReadWhich::Primary ? WlSelection::Primary : WlSelection::Clipboard;
}

// The capture worker's view of a Wayland desktop. XWayland still serves what X11 can see: the
// PRIMARY selection on desktops that copy native selections into it, the CLIPBOARD there, and
// the focused program and the pointer when they belong to an X11 window.
class WlCaptureSources final : public CaptureSources {
  public:
    WlCaptureSources(DesktopSources sources, Display* x_display, WatchState& shared,
                     const WakeFd& wake, DesktopReport report, const WlToplevels* toplevels)
        : m_sources(sources),
          m_shared(shared),
          m_wake(wake),
          m_report(std::move(report)),
          m_toplevels(toplevels) {
        if (x_display) m_x11.emplace(x_display);
    }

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
                if (m_report.focused_pid) m_focused = FocusedWindow{m_report.focused_pid(), {}};
                break;
            case FocusFeed::ForeignToplevel:
                // An application id, no process: what the browser rule reads all the same.
                if (auto id = m_toplevels ? m_toplevels->focused_app_id() : std::nullopt) {
                    return AppIdentity{*id, *id};
                }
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

    std::optional<SelectedText> selected_text(const CaptureRequest& request) override {
        const bool forced = request.kind == CaptureKind::Forced;
        if (!forced) {
            if (!request.gesture) return std::nullopt;
            const std::uint64_t selection = request.gesture->selection;
            if (data_control()) {
                auto text = m_shared.selection.settled_text(selection);
                if (!text) return std::nullopt;
                return SelectedText{std::move(*text)};
            }
            if (!m_shared.selection.is_current(selection)) return std::nullopt;
        }
        if (data_control()) {
            if (auto answer = ask_watch_thread(ReadWhich::Primary)) {
                if (!*answer) return std::nullopt;
                return SelectedText{std::move(**answer)};
            }
        }
        if (!m_x11) return std::nullopt;
        return m_x11->selected_text(CaptureRequest{CaptureKind::Forced});
    }

    std::optional<std::string> fallback_text(const CaptureRequest& request) override {
        if (request.kind != CaptureKind::Forced) return std::nullopt;
        if (data_control()) {
            if (auto answer = ask_watch_thread(ReadWhich::Clipboard)) return std::move(*answer);
        }
        return m_x11 ? m_x11->fallback_text(request) : std::nullopt;
    }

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

    // What the watch thread read: the text, or an empty answer when there was none or it did
    // not answer in time. Nothing once data-control is lost: XWayland's selections serve then,
    // on desktops that copy native selections into them.
    std::optional<std::optional<std::string>> ask_watch_thread(ReadWhich which) {
        const auto number = m_shared.reads.ask(which);
        if (!number) return std::nullopt;
        m_wake.wake();
        auto result = m_shared.reads.wait(*number, kReadWait * 2);
        if (result.outcome == ForcedRead::Outcome::Lost) return std::nullopt;
        return std::optional<std::optional<std::string>>(std::move(result.text));
    }

    DesktopSources m_sources;
    WatchState& m_shared;
    const WakeFd& m_wake;
    DesktopReport m_report;
    const WlToplevels* m_toplevels;
    std::optional<X11CaptureSources> m_x11;
    std::optional<FocusedWindow> m_focused;  // as foreground_app() last found it
};

// The Wayland desktop's part of the watcher: a settled change of the selection is the gesture.
// Sources, the wake-up and the settle timer exist from construction, so that the capture
// thread, which the skeleton may start before the gestures, finds them.
class WlWatcherBackend final : public WatcherBackend {
  public:
    WlWatcherBackend(SessionFacts session, DesktopReport report,
                     std::unique_ptr<WlDataControl> wayland,
                     std::function<void(std::string_view)> log)
        : m_report(std::move(report)), m_wayland(std::move(wayland)), m_log(std::move(log)) {
        x11::install_error_trap();
        m_sources = choose_desktop_sources(session_facts(std::move(session), m_wayland.get()));
        m_timer.reset(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK));
        if (!m_wake.valid() || !m_timer.valid()) return;
        const bool data_control =
            m_sources.selection != SelectionFeed::XWaylandPrimary &&
            m_wayland->watch(
                m_sources.selection,
                [this](WlSelection which, bool has_text) {
                    if (which != WlSelection::Primary) return;
                    // The program's own selections (text selected in its card) never count.
                    if (has_text && own_selection()) return;
                    selection_changed(has_text);
                },
                [this] { data_control_lost("the compositor ended data-control"); });
        if (!data_control) m_sources.selection = SelectionFeed::XWaylandPrimary;
        if (m_sources.focus == FocusFeed::ForeignToplevel) {
            m_toplevels = WlToplevels::watch(*m_wayland);
            if (!m_toplevels) m_sources.focus = FocusFeed::Unknown;
        }
    }
    ~WlWatcherBackend() override { stop_gestures(); }

    std::unique_ptr<CaptureSources> open_capture_sources() override {
        if (!m_wake.valid()) return nullptr;
        return std::make_unique<WlCaptureSources>(m_sources, x11::open_trapped_display(), m_shared,
                                                  m_wake, m_report, m_toplevels.get());
    }

    void start_gestures(GestureHooks hooks) override {
        if (!m_wake.valid() || !m_timer.valid()) return;
        m_hooks = std::move(hooks);
        m_watch_display = x11::open_trapped_display();
        if (m_watch_display) watch_x11(!wayland_feed());
        // What came in while setting up was the old selection; the watch thread is not running
        // yet, so the rule is still this thread's alone.
        m_settle.watching();
        m_watch_thread = std::jthread([this](std::stop_token stop) { watch_loop(stop); });
    }

    void stop_gestures() override {
        if (m_watch_thread.joinable()) {
            m_watch_thread.request_stop();
            m_wake.wake();
            m_watch_thread.join();
        }
        x11::close_trapped_display(m_watch_display);
    }

    // Nobody's clicks can be seen here, over the card or elsewhere.
    bool over_card(ScreenPoint) override { return false; }
    std::chrono::milliseconds double_click_time() override { return {}; }

  private:
    // The selection comes from data-control; otherwise from XWayland's PRIMARY.
    bool wayland_feed() const { return m_sources.selection != SelectionFeed::XWaylandPrimary; }

    // PRIMARY's changes of owner when it is the selection's source; and, everywhere, the pointer
    // XWayland sees, as the fallback for desktops that do not tell where the pointer is.
    void watch_x11(bool primary) {
        int error = 0;
        if (primary && XFixesQueryExtension(m_watch_display, &m_fixes_event_base, &error)) {
            XFixesSelectSelectionInput(m_watch_display, DefaultRootWindow(m_watch_display),
                                       XA_PRIMARY, XFixesSetSelectionOwnerNotifyMask);
            m_fixes = true;
        }
        m_xi_opcode = x11::select_raw_events(m_watch_display, {XI_RawMotion}).value_or(-1);
    }

    void selection_changed(bool has_content) {
        m_shared.selection.changed();
        // Nobody's clicks can be seen here: a new selection is what sends the card away.
        if (m_hooks.card_shown && m_hooks.card_shown()) m_hooks.dismiss();
        const auto due = m_settle.changed(Clock::now(), has_content);
        arm(due);
    }

    void arm(std::optional<Clock::time_point> due) {
        itimerspec spec{};
        if (due) {
            const auto wait = std::max(std::chrono::nanoseconds(1), *due - Clock::now());
            spec.it_value.tv_sec = static_cast<time_t>(wait.count() / 1'000'000'000);
            spec.it_value.tv_nsec = static_cast<long>(wait.count() % 1'000'000'000);
        }
        timerfd_settime(m_timer.get(), 0, &spec, nullptr);
    }

    void settled() {
        std::uint64_t expired = 0;
        [[maybe_unused]] const auto got = read(m_timer.get(), &expired, sizeof expired);
        if (!m_settle.settled(Clock::now())) {
            arm(m_settle.deadline());
            return;
        }
        const std::uint64_t generation = m_shared.selection.latest();
        // The text is read now, while it is the selection that settled.
        if (wayland_feed()) {
            m_shared.selection.settled(generation,
                                       m_wayland->read(WlSelection::Primary, kReadWait));
        }
        GestureTrace trace;
        trace.selection = generation;
        trace.settled = true;
        m_hooks.capture(CaptureRequest{CaptureKind::Gesture, trace});
    }

    void answer_forced_read() {
        m_wake.drain();
        const auto asked = m_shared.reads.take();
        if (!asked) return;
        m_shared.reads.answer(asked->number,
                              m_wayland->read(wl_selection(asked->which), kReadWait));
    }

    // Data-control will not answer again: the shortcut stops asking it, and the user learns
    // from the log why selections in native programs went unnoticed.
    void data_control_lost(std::string_view why) {
        if (m_shared.reads.is_lost()) return;
        m_shared.reads.lost();
        if (!wayland_feed() || !m_log) return;
        std::string line = "watcher: ";
        line.append(why);
        line += "; new selections are no longer seen";
        m_log(line);
    }

    // Whether the selection that just changed is the program's own: XWayland's PRIMARY belongs
    // to one of its windows, and the pointer is over one of them. Data-control does not say
    // whose an offer is, but a selection made in the card (an XWayland window) reaches the
    // compositor through XWayland, whose PRIMARY the program took before the compositor could
    // announce it; and XWayland knows the pointer only while it is over its own windows, so a
    // selection made meanwhile in a native program, when XWayland's PRIMARY may still be ours
    // for a moment, does not pass for ours.
    bool own_selection() {
        if (!m_watch_display) return false;
        const auto ours = [this](Window window) {
            return window != None && x11::client_pid(m_watch_display, window) == getpid();
        };
        bool own = ours(XGetSelectionOwner(m_watch_display, XA_PRIMARY));
        if (own) own = pointer_over_own_window(ours);
        x11::failed_since_last_check(m_watch_display);
        return own;
    }

    template <typename Ours>
    bool pointer_over_own_window(const Ours& ours) {
        // Down from the root through the frames a window manager may have added.
        Window window = DefaultRootWindow(m_watch_display);
        for (int depth = 0; depth < 4; ++depth) {
            Window root = None, child = None;
            int root_x = 0, root_y = 0, x = 0, y = 0;
            unsigned int mask = 0;
            if (!XQueryPointer(m_watch_display, window, &root, &child, &root_x, &root_y, &x, &y,
                               &mask) ||
                child == None) {
                return false;
            }
            if (ours(child)) return true;
            window = child;
        }
        return false;
    }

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
                selection_changed(change.owner != None);
                continue;
            }
            XGenericEventCookie& cookie = event.xcookie;
            if (cookie.type != GenericEvent || cookie.extension != m_xi_opcode) continue;
            if (!XGetEventData(m_watch_display, &cookie)) continue;
            const bool motion = cookie.evtype == XI_RawMotion;
            XFreeEventData(m_watch_display, &cookie);
            if (motion) note_pointer();
        }
    }

    void note_pointer() {
        const auto pointer = x11::query_pointer(m_watch_display);
        if (!pointer) return;
        std::lock_guard lock(m_shared.pointer_mutex);
        m_shared.last_pointer = SeenPointer{ScreenPoint{pointer->x, pointer->y}, Clock::now()};
    }

    void watch_loop(std::stop_token stop) {
        // The connection carries the selection's changes, the windows' list, or both.
        const bool wayland = wayland_feed() || m_toplevels != nullptr;
        while (!stop.stop_requested()) {
            if (wayland) m_wayland->prepare();
            if (m_watch_display) take_x11_events();
            pollfd fds[4] = {{m_wake.fd(), POLLIN, 0},
                             {m_timer.get(), POLLIN, 0},
                             {wayland ? m_wayland->fd() : -1, POLLIN, 0},
                             {m_watch_display ? ConnectionNumber(m_watch_display) : -1, POLLIN, 0}};
            const int ready = poll(fds, 4, -1);
            if (wayland) {
                const bool readable = ready > 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR));
                if (!m_wayland->finish(readable)) {
                    data_control_lost("the Wayland connection broke");
                    return;
                }
            }
            if (ready <= 0) continue;
            if (fds[0].revents & POLLIN) answer_forced_read();
            if (fds[1].revents & POLLIN) settled();
        }
    }

    DesktopReport m_report;
    std::unique_ptr<WlDataControl> m_wayland;
    std::function<void(std::string_view)> m_log;
    std::unique_ptr<WlToplevels> m_toplevels;  // events on the watch thread
    DesktopSources m_sources;
    GestureHooks m_hooks;
    SelectionSettle m_settle;  // the watch thread's alone
    WatchState m_shared;
    Display* m_watch_display = nullptr;
    int m_fixes_event_base = 0;
    bool m_fixes = false;
    int m_xi_opcode = -1;
    WakeFd m_wake;
    Descriptor m_timer{-1};
    std::jthread m_watch_thread;
};

}  // namespace

std::unique_ptr<SelectionWatcher> make_wl_watcher(WatcherSetup setup, SessionFacts session,
                                                  DesktopReport report) {
    auto wayland = WlDataControl::connect();
    if (!wayland) return nullptr;
    auto log = setup.log;
    return make_selection_watcher(
        std::move(setup), std::make_unique<WlWatcherBackend>(std::move(session), std::move(report),
                                                             std::move(wayland), std::move(log)));
}

}  // namespace marlowen
