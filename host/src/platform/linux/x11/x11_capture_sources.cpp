#include "platform/linux/x11/x11_capture_sources.hpp"

#include <X11/Xatom.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cstring>

#include "platform/linux/x11/x11_support.hpp"
#include "watcher/anchor_rules.hpp"
#include "watcher/selection_text.hpp"

namespace marlowen {

namespace {

// More than any selection worth reading (300 code points); a larger one is refused whole.
constexpr long kMaxSelectionBytes = 64 * 1024;

// Server times are 32-bit milliseconds that wrap every 49 days.
bool not_before(Time time, std::uint64_t reference) {
    const auto difference =
        static_cast<std::uint32_t>(time) - static_cast<std::uint32_t>(reference);
    return static_cast<std::int32_t>(difference) >= 0;
}

std::string executable_path(pid_t pid) {
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    std::array<char, 4096> buffer{};
    const ssize_t length = readlink(link.c_str(), buffer.data(), buffer.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return {};
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

}  // namespace

X11CaptureSources::X11CaptureSources(Display* display)
    : m_display(display), m_root(DefaultRootWindow(display)) {
    m_utf8_string = XInternAtom(m_display, "UTF8_STRING", False);
    m_clipboard = XInternAtom(m_display, "CLIPBOARD", False);
    for (std::size_t i = 0; i < m_properties.size(); ++i) {
        const std::string name = "MARLOWEN_SELECTION_" + std::to_string(i);
        m_properties[i] = XInternAtom(m_display, name.c_str(), False);
    }
    m_stamp = XInternAtom(m_display, "MARLOWEN_STAMP", False);
    m_incr = XInternAtom(m_display, "INCR", False);
    m_net_active_window = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
    m_net_wm_pid = XInternAtom(m_display, "_NET_WM_PID", False);
    // Never mapped: it only receives the converted selections.
    m_window = XCreateSimpleWindow(m_display, m_root, -10, -10, 1, 1, 0, 0, 0);
    // Its property changes tell the server's time, which each conversion is stamped with.
    XSelectInput(m_display, m_window, PropertyChangeMask);
    int error_base = 0;
    m_fixes = XFixesQueryExtension(m_display, &m_fixes_event_base, &error_base);
    if (m_fixes) {
        XFixesSelectSelectionInput(m_display, m_window, XA_PRIMARY,
                                   XFixesSetSelectionOwnerNotifyMask);
    }
    XSync(m_display, False);
}

X11CaptureSources::~X11CaptureSources() {
    if (m_window != None) XDestroyWindow(m_display, m_window);
    x11::close_trapped_display(m_display);
}

void X11CaptureSources::note_event(XEvent& event) {
    if (!m_fixes || event.type != m_fixes_event_base + XFixesSelectionNotify) return;
    const auto& change = reinterpret_cast<XFixesSelectionNotifyEvent&>(event);
    if (change.selection != XA_PRIMARY || change.owner == None) return;
    // The program's own selections (text selected in one of its windows) never count.
    if (x11::client_pid(m_display, change.owner) == getpid()) return;
    m_primary_taken = change.timestamp;
}

void X11CaptureSources::take_events() {
    // After the round trip every event the server sent before it is in the queue.
    XSync(m_display, False);
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        note_event(event);  // late answers to abandoned conversions are dropped here
    }
}

bool X11CaptureSources::primary_taken_since(std::uint64_t press_stamp) {
    take_events();
    // A busy program may take PRIMARY later than the settle delay allows for; a gesture that
    // selected nothing only waits a little longer before it ends quietly.
    const auto deadline = std::chrono::steady_clock::now() + kOwnerWait;
    while (!(m_primary_taken && not_before(*m_primary_taken, press_stamp))) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left.count()) + 1);
        take_events();
    }
    return true;
}

std::optional<XEvent> X11CaptureSources::wait_for(
    const std::function<bool(const XEvent&)>& wanted) {
    const auto deadline = std::chrono::steady_clock::now() + kConversionWait;
    while (true) {
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (wanted(event)) return event;
            note_event(event);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left.count()) + 1);
    }
}

std::optional<Time> X11CaptureSources::server_time() {
    // An empty append changes nothing but still reports the time of the change.
    XChangeProperty(m_display, m_window, m_stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XFlush(m_display);
    const auto changed = wait_for([this](const XEvent& event) {
        return event.type == PropertyNotify && event.xproperty.window == m_window &&
               event.xproperty.atom == m_stamp;
    });
    if (!changed) return std::nullopt;
    return changed->xproperty.time;
}

std::optional<XSelectionEvent> X11CaptureSources::convert(Atom selection, Atom target) {
    const Atom property = m_properties[m_conversions++ % m_properties.size()];
    XDeleteProperty(m_display, m_window, property);
    const auto time = server_time();
    if (!time) return std::nullopt;
    XConvertSelection(m_display, selection, target, property, m_window, *time);
    XFlush(m_display);
    // An owner answers with the request's time, and with its property or with None for a
    // refusal; anything else answers another request.
    const auto answer = wait_for([&](const XEvent& event) {
        const XSelectionEvent& notify = event.xselection;
        return event.type == SelectionNotify && notify.requestor == m_window &&
               notify.selection == selection && notify.target == target && notify.time == *time &&
               (notify.property == property || notify.property == None);
    });
    if (!answer) return std::nullopt;
    return answer->xselection;
}

std::optional<std::string> X11CaptureSources::read_selection(Atom selection) {
    for (const Atom target : {m_utf8_string, Atom{XA_STRING}}) {
        const auto answer = convert(selection, target);
        if (!answer) return std::nullopt;  // an owner that does not answer will not answer twice
        if (answer->property == None) continue;
        const auto value =
            x11::read_property(m_display, m_window, answer->property, kMaxSelectionBytes, true);
        if (!value) continue;
        // Handing over in pieces is only for texts far beyond what a card shows.
        if (value->type == m_incr || value->truncated) return std::nullopt;
        if (value->format != 8) continue;
        const std::string bytes(value->bytes.begin(), value->bytes.end());
        return target == XA_STRING ? latin1_to_utf8(bytes) : bytes;
    }
    return std::nullopt;
}

std::optional<SelectedText> X11CaptureSources::selected_text(const CaptureRequest& request) {
    if (request.kind != CaptureKind::Forced) {
        if (!request.gesture || !primary_taken_since(request.gesture->press_stamp)) {
            return std::nullopt;
        }
    }
    auto text = read_selection(XA_PRIMARY);
    x11::failed_since_last_check(m_display);
    if (!text) return std::nullopt;
    SelectedText out{std::move(*text)};
    // X11 tells nobody where selected text lies; a drag at least marks its span.
    if (request.kind != CaptureKind::Forced && request.gesture->drag) {
        const Rect box = drag_box(request.gesture->press, request.gesture->release);
        out.rectangles = {box.x, box.y, box.w, box.h};
    }
    return out;
}

std::optional<std::string> X11CaptureSources::fallback_text(const CaptureRequest& request) {
    if (request.kind != CaptureKind::Forced) return std::nullopt;
    auto text = read_selection(m_clipboard);
    x11::failed_since_last_check(m_display);
    return text;
}

std::optional<Window> X11CaptureSources::active_window() {
    if (const auto active = x11::read_cardinal(m_display, m_root, m_net_active_window)) {
        if (*active != None) return static_cast<Window>(*active);
    }
    Window focus = None;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    if (focus == None || focus == PointerRoot) return std::nullopt;
    return focus;
}

AppIdentity X11CaptureSources::foreground_app() {
    std::optional<pid_t> pid;
    if (const auto window = active_window()) {
        if (const auto declared = x11::read_cardinal(m_display, *window, m_net_wm_pid)) {
            if (*declared > 0) pid = static_cast<pid_t>(*declared);
        }
        if (!pid) pid = x11::client_pid(m_display, *window);
    }
    x11::failed_since_last_check(m_display);
    if (!pid) return {};
    const std::string path = executable_path(*pid);
    if (path.empty()) return {};
    AppIdentity app = identity_from_executable(path, '/');
    app.own = *pid == getpid();
    return app;
}

std::optional<ScreenPoint> X11CaptureSources::cursor() {
    const auto pointer = x11::query_pointer(m_display);
    if (!pointer) return std::nullopt;
    return ScreenPoint{pointer->x, pointer->y};
}

}  // namespace marlowen
