#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace marlowen::x11 {

// Xlib's default error handler ends the process, and the toolkit's warns on every error of a
// connection it does not know. The watcher's own connections meet windows that vanish under
// them as a matter of course, so their errors only raise a flag; other connections' errors go
// on to whichever handler was installed before. Install once, from the main thread.
void install_error_trap();
void trap_errors_of(Display* display);
// A connection of the watcher's own, its errors trapped; nothing when the display cannot be
// opened.
Display* open_trapped_display();
void stop_trapping(Display* display);
// Stops trapping a connection of open_trapped_display() and closes it; nothing when null.
void close_trapped_display(Display*& display);

// Selects the XInput2 raw events (XI_Raw*) of every master device on the root window; the
// extension's opcode, to recognise them, or nothing when the server has no XInput 2.1 (raw events
// reach the root whatever grabs are active from 2.1 on).
std::optional<int> select_raw_events(Display* display, std::initializer_list<int> events);

// Where the pointer is on the root window, with the modifier keys held; nothing when it is on
// another screen.
struct PointerState {
    int x = 0;
    int y = 0;
    unsigned int modifiers = 0;
};
std::optional<PointerState> query_pointer(Display* display);
// Waits for the server to have handled every request so far; true when any of them failed
// since the last call.
bool failed_since_last_check(Display* display);

struct Property {
    Atom type = None;
    int format = 0;
    std::vector<unsigned char> bytes;  // format 32 items are C longs, as Xlib hands them over
    unsigned long items = 0;
    bool truncated = false;
};

// At most `max_bytes` of the property, deleted afterwards when asked. Nothing when the window
// or the property is missing.
std::optional<Property> read_property(Display* display, Window window, Atom property,
                                      long max_bytes, bool delete_after = false);

// A 32-bit property of one item (a window, a process id).
std::optional<unsigned long> read_cardinal(Display* display, Window window, Atom property);

// The process behind the client that created the window, through the X Resource extension;
// works for local clients only.
std::optional<pid_t> client_pid(Display* display, Window window);

// The child of the root that holds the window (its frame, when a window manager added one).
std::optional<Window> top_level_of(Display* display, Window window);

}  // namespace marlowen::x11
