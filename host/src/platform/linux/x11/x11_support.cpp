/*
 * Wraps the Xlib calls the watcher makes on its own connections: a process-wide error handler that
 * turns errors of registered connections into a per-connection flag, plus helpers for pointer,
 * properties, client process and window tree. install_error_trap sets the handler once;
 * trap_errors_of or open_trapped_display registers a connection in one of a fixed set of slots;
 * failed_since_last_check syncs, then reads and clears that connection's flag; stop_trapping or
 * close_trapped_display frees the slot again. Errors from the helpers' requests thus raise the
 * flag instead of reaching the previous handler.
 */
#include "platform/linux/x11/x11_support.hpp"

#include <X11/Xatom.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XRes.h>

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

namespace marlowen::x11 {

namespace {

// The registered connection (null when the slot is free) and whether an error arrived on it since
// the last check; atomic because threads with their own connections claim, free and flag slots
// concurrently.
struct TrappedDisplay {
    std::atomic<Display*> display{nullptr};
    std::atomic<bool> failed{false};
};

// Eight slots bound how many connections are trapped at once; a further registration finds no
// slot, and that connection's errors go to the previous handler.
std::array<TrappedDisplay, 8> g_trapped;
XErrorHandler g_previous = nullptr;
std::once_flag g_installed;

TrappedDisplay* find_trapped(Display* display) {
    for (auto& slot : g_trapped) {
        if (slot.display.load() == display) return &slot;
    }
    return nullptr;
}

// Xlib calls this for errors of every connection of the process; for a trapped one, setting the
// flag and returning 0 lets the failed request's caller carry on.
int on_error(Display* display, XErrorEvent* error) {
    if (TrappedDisplay* slot = find_trapped(display)) {
        slot->failed = true;
        return 0;
    }
    return g_previous ? g_previous(display, error) : 0;
}

}  // namespace

void install_error_trap() {
    // call_once makes repeated calls harmless and keeps g_previous from being overwritten with
    // on_error itself.
    std::call_once(g_installed, [] { g_previous = XSetErrorHandler(on_error); });
}

void trap_errors_of(Display* display) {
    for (auto& slot : g_trapped) {
        Display* expected = nullptr;
        // Claims the first free slot atomically, so two threads registering at once cannot take
        // the same one; the reset drops any error left by the slot's previous connection.
        if (slot.display.compare_exchange_strong(expected, display)) {
            slot.failed = false;
            return;
        }
    }
}

Display* open_trapped_display() {
    Display* display = XOpenDisplay(nullptr);
    if (display) trap_errors_of(display);
    return display;
}

void stop_trapping(Display* display) {
    if (TrappedDisplay* slot = find_trapped(display)) slot->display = nullptr;
}

void close_trapped_display(Display*& display) {
    if (display == nullptr) return;
    stop_trapping(display);
    XCloseDisplay(display);
    // Nulls the caller's pointer, so a second close does nothing.
    display = nullptr;
}

std::optional<int> select_raw_events(Display* display, std::initializer_list<int> events) {
    int opcode = 0, event = 0, error = 0;
    // The opcode is what XInput events carry in their extension field, so callers use it to
    // recognise them.
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error)) return std::nullopt;
    int major = 2, minor = 1;
    if (XIQueryVersion(display, &major, &minor) != Success) return std::nullopt;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    for (const int type : events) {
        // Byte type / 8, bit type % 8: e.g. type 15 sets bit 7 of byte 1.
        const auto index = static_cast<std::size_t>(type) >> 3;
        bits[index] = static_cast<unsigned char>(bits[index] | (1u << (type & 7)));
    }
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    // A rejected selection shows up only as an asynchronous error; the sync inside the check makes
    // it visible here.
    if (failed_since_last_check(display)) return std::nullopt;
    return opcode;
}

std::optional<PointerState> query_pointer(Display* display) {
    Window root = None, child = None;
    int window_x = 0, window_y = 0;
    PointerState state;
    // Fails when the pointer is on another screen than this root; state.x and state.y are root
    // coordinates.
    if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &state.x, &state.y,
                       &window_x, &window_y, &state.modifiers)) {
        return std::nullopt;
    }
    return state;
}

bool failed_since_last_check(Display* display) {
    // A round trip, so every earlier request has been answered and its error handled by on_error
    // before the flag is read.
    XSync(display, False);
    TrappedDisplay* slot = find_trapped(display);
    // exchange reads and clears in one step, so each error is reported once; an untrapped
    // connection always reports false.
    return slot && slot->failed.exchange(false);
}

std::optional<Property> read_property(Display* display, Window window, Atom property,
                                      long max_bytes, bool delete_after) {
    Property out;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The length is counted in 32-bit units, rounded up: max_bytes 5 asks for 2 units, 8 bytes.
    const int status = XGetWindowProperty(display, window, property, 0, (max_bytes + 3) / 4,
                                          delete_after ? True : False, AnyPropertyType, &out.type,
                                          &out.format, &out.items, &after, &data);
    // A type of None means the property does not exist on the window.
    if (status != Success || out.type == None) {
        if (data) XFree(data);
        return std::nullopt;
    }
    std::size_t item_size = 1;
    if (out.format == 16) item_size = sizeof(short);
    // E.g. 3 items of format 32 copy 3 * sizeof(long) bytes out of data.
    if (out.format == 32) item_size = sizeof(long);
    if (data) out.bytes.assign(data, data + out.items * item_size);
    // after counts the bytes left unread beyond the requested length.
    out.truncated = after > 0;
    if (data) XFree(data);
    return out;
}

std::optional<unsigned long> read_cardinal(Display* display, Window window, Atom property) {
    // 4 bytes is one 32-bit unit, exactly one item.
    const auto value = read_property(display, window, property, 4);
    if (!value || value->format != 32 || value->items < 1) return std::nullopt;
    unsigned long item = 0;
    // Copies the first item as the long Xlib stored.
    std::memcpy(&item, value->bytes.data(), sizeof item);
    return item;
}

std::optional<pid_t> client_pid(Display* display, Window window) {
    int major = 1, minor = 2;
    // Version 1.2 is the first with client id queries; an older server cannot answer the query
    // below.
    if (!XResQueryVersion(display, &major, &minor) || (major == 1 && minor < 2)) {
        return std::nullopt;
    }
    // Asks only for the process id of the client that owns this window.
    XResClientIdSpec spec{window, XRES_CLIENT_ID_PID_MASK};
    long count = 0;
    XResClientIdValue* ids = nullptr;
    if (XResQueryClientIds(display, 1, &spec, &count, &ids) != Success) return std::nullopt;
    std::optional<pid_t> pid;
    // Stops at the first positive id; XResGetClientPid gives -1 for entries that carry no process
    // id.
    for (long i = 0; i < count && !pid; ++i) {
        const pid_t found = XResGetClientPid(&ids[i]);
        if (found > 0) pid = found;
    }
    XResClientIdsDestroy(count, ids);
    return pid;
}

std::optional<Window> top_level_of(Display* display, Window window) {
    // A window tree is shallow; the bound only guards against a server that answers nonsense.
    for (int depth = 0; depth < 64 && window != None; ++depth) {
        Window root = None, parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count)) return std::nullopt;
        if (children) XFree(children);
        // A window whose parent is the root is top-level; this returns the argument itself when it
        // is already a child of the root.
        if (parent == root) return window;
        window = parent;
    }
    return std::nullopt;
}

}  // namespace marlowen::x11
