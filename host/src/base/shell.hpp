#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "base/geometry.hpp"
#include "base/json.hpp"

namespace marlowen {

// A top-level window of any program, this one's included, as the system names it (an X window,
// an HWND).
using SystemWindow = std::uint64_t;

// The desktop shell as the core sees it: windows found by label, the event bridge, monitors,
// per-user folders and the exit. A backend implements it; tests use a recording fake.
//
// Window operations run on the main thread. A window that does not exist is no error: the
// operation does nothing and reports false, as does one the system refused. The core hands over
// only finite numbers within the 32-bit range.
// Emission may happen from any thread; events reach the windows in the order of the emit
// calls, whichever threads made them. A backend serialises payloads (and command replies) with
// to_compact_json, which never throws.
class Shell {
  public:
    virtual ~Shell() = default;

    virtual bool window_exists(std::string_view label) = 0;
    // Nothing when the question cannot be answered.
    virtual std::optional<bool> is_visible(std::string_view label) = 0;
    virtual bool show(std::string_view label) = 0;
    virtual bool hide(std::string_view label) = 0;
    // Makes the window the foreground window and gives it the keyboard focus.
    virtual bool focus(std::string_view label) = 0;
    // Centres the window on its monitor.
    virtual bool center(std::string_view label) = 0;
    // Logical values are applied with the scale of the monitor the window ends up on.
    virtual bool set_logical_size(std::string_view label, double w, double h) = 0;
    virtual bool set_logical_position(std::string_view label, double x, double y) = 0;
    virtual bool set_physical_position(std::string_view label, std::int32_t x, std::int32_t y) = 0;
    virtual std::optional<Size> physical_size(std::string_view label) = 0;
    // The monitor the window is on, when known.
    virtual std::optional<Monitor> window_monitor(std::string_view label) = 0;

    // The card window floats beside another application's selection: while not activatable,
    // showing or clicking it leaves the focus where it is. False when the native window is
    // missing.
    virtual bool set_activatable(std::string_view label, bool activatable) = 0;
    // Shows the window above other always-on-top windows without activating it.
    virtual bool show_on_top_without_activation(std::string_view label) = 0;

    // Whether the desktop shows what lies behind the window's clear pixels. Where it does not
    // (an X11 screen without a compositing manager), a page drawn on a clear margin is drawn
    // opaque instead, without the margin.
    virtual bool shows_clear_pixels(std::string_view) { return true; }
    // The radius of the rounded corners the window's page draws: where clear pixels are not
    // shown, the window's own corners are cut to it.
    virtual void set_corner_radius(std::string_view, double) {}

    // The window that has the keyboard, whichever program owns it; nothing when none has it or
    // the system cannot tell.
    virtual std::optional<SystemWindow> active_window() = 0;
    // The system's name for one of this program's windows; nothing before it exists natively.
    virtual std::optional<SystemWindow> system_window(std::string_view label) = 0;
    // Makes the window the active one and gives it the keyboard; false when it is gone or the
    // system refused.
    virtual bool activate_window(SystemWindow window) = 0;

    // What the user's request to close one of the windows means beyond hiding it (main thread):
    // true when the handler dealt with the window itself. Set by the core for its lifetime.
    using CloseHandler = std::function<bool(std::string_view label)>;
    virtual void set_close_handler(CloseHandler) {}

    // The page of `label` called the host (main thread): its bridge is in place, so the events
    // held for it until then go now, and later ones at once.
    virtual void page_spoke(std::string_view) {}
    virtual bool emit_to(std::string_view label, std::string_view event, const Json& payload) = 0;
    virtual bool emit_all(std::string_view event, const Json& payload) = 0;
    // For a payload whose members keep an order of their own instead of byte order.
    virtual bool emit_ordered_to(std::string_view label, std::string_view event,
                                 const OrderedJson& payload) = 0;

    // In the system's enumeration order.
    virtual std::vector<Monitor> monitors() = 0;
    virtual std::optional<Monitor> primary_monitor() = 0;

    // The per-user roaming (configuration) and local (data) folders, not yet joined with the
    // application identifier. Nothing when they cannot be determined.
    virtual std::optional<std::filesystem::path> roaming_data_dir() = 0;
    virtual std::optional<std::filesystem::path> local_data_dir() = 0;

    // Ends the event loop and the process with this status.
    virtual void exit(int status) = 0;
};

}  // namespace marlowen
