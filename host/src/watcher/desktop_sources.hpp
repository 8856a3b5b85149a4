#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/geometry.hpp"
#include "watcher/capture_request.hpp"

namespace marlowen {

// Where the selection, the pointer and the focused program come from on the desktop the
// program finds itself on. On X11 all three are X11's own; under Wayland no client sees other
// programs' clicks, the pointer or the focus, so each desktop lends what it offers.
enum class SessionKind { X11, Gnome, Kde, Sway, Hyprland, OtherWayland };

enum class SelectionFeed {
    X11Gestures,      // button events and the PRIMARY selection on the X server
    ExtDataControl,   // ext_data_control_v1: the standard protocol
    WlrDataControl,   // zwlr_data_control_v1 version 2 or later (the first with primary)
    XWaylandPrimary,  // the compositor copies native selections into XWayland's PRIMARY
};

enum class PointerFeed {
    X11,             // the X server knows the pointer
    GnomeExtension,  // the shipped GNOME Shell extension reports it
    KWinScript,      // a KWin script loaded at run time reports it
    Hyprland,        // Hyprland's IPC socket answers j/cursorpos
    Fallback,        // the last pointer XWayland saw if recent, else the focused window's corner
};

enum class FocusFeed {
    X11,
    GnomeExtension,
    KWinScript,
    Hyprland,
    Sway,
    ForeignToplevel,  // the wlroots taskbar protocol names the active window's application id
    Unknown,
};

struct OfferedGlobal {
    std::string interface;
    std::uint32_t version = 0;
};

// What the program can learn about its session before it watches anything.
struct SessionFacts {
    std::string current_desktop;         // XDG_CURRENT_DESKTOP, colon-separated names
    bool wayland_display = false;        // WAYLAND_DISPLAY is set
    bool hyprland_signature = false;     // HYPRLAND_INSTANCE_SIGNATURE is set
    bool sway_socket = false;            // SWAYSOCK is set
    std::vector<OfferedGlobal> globals;  // the compositor's globals, when it could be reached
};

struct DesktopSources {
    SessionKind session = SessionKind::X11;
    SelectionFeed selection = SelectionFeed::X11Gestures;
    PointerFeed pointer = PointerFeed::X11;
    FocusFeed focus = FocusFeed::X11;
};

DesktopSources choose_desktop_sources(const SessionFacts& facts);

// What the process's environment says of its session; the compositor's globals are left to
// whoever connects to it.
SessionFacts environment_session_facts();

// The session's name as the pages know it: "x11", "gnome", "kde", "sway", "hyprland" or
// "wayland".
const char* session_name(SessionKind kind);

// The interface names of the two data-control protocols, as the compositor announces them.
inline constexpr const char* kExtDataControl = "ext_data_control_manager_v1";
inline constexpr const char* kWlrDataControl = "zwlr_data_control_manager_v1";
inline constexpr const char* kWlrForeignToplevel = "zwlr_foreign_toplevel_manager_v1";

// A pointer position XWayland reported, with the moment it was seen.
struct SeenPointer {
    ScreenPoint point;
    std::chrono::steady_clock::time_point at;
};

// Older than this, the last pointer XWayland saw says nothing about a selection made now.
inline constexpr std::chrono::seconds kRecentPointer{3};

// Where a desktop that tells nobody where its pointer is (Sway) shows the pill: at the pointer
// XWayland last saw when that was recent, else just inside the top left corner of the focused
// window's content, where a box of one line's height stays within it. Nothing when neither is
// known.
std::optional<ScreenPoint> fallback_pointer(std::optional<SeenPointer> last_seen,
                                            std::chrono::steady_clock::time_point now,
                                            std::optional<Rect> focused_content);

}  // namespace marlowen
