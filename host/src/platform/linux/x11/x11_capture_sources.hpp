#pragma once

#include <X11/Xlib.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "watcher/capture_sources.hpp"

namespace marlowen {

// The capture worker's view of an X11 desktop, on a connection of its own that no other thread
// touches. The selected text is the PRIMARY selection; X11 keeps it forever, so a gesture counts
// only when PRIMARY was taken after the gesture's press began, and not by this program itself.
class X11CaptureSources final : public CaptureSources {
  public:
    // Takes over the connection; it stays open until the object goes.
    explicit X11CaptureSources(Display* display);
    X11CaptureSources(const X11CaptureSources&) = delete;
    X11CaptureSources& operator=(const X11CaptureSources&) = delete;
    ~X11CaptureSources() override;

    AppIdentity foreground_app() override;
    std::optional<SelectedText> selected_text(const CaptureRequest& request) override;
    // PRIMARY held no usable text: the CLIPBOARD's. Nothing is ever written to either.
    std::optional<std::string> fallback_text(const CaptureRequest& request) override;
    std::optional<ScreenPoint> cursor() override;

    // How long the selection's owner may take to answer.
    static constexpr std::chrono::milliseconds kConversionWait{250};
    // How long after the settle delay a gesture still waits for PRIMARY to change hands.
    static constexpr std::chrono::milliseconds kOwnerWait{250};

  private:
    void take_events();
    void note_event(XEvent& event);
    bool primary_taken_since(std::uint64_t press_stamp);
    std::optional<std::string> read_selection(Atom selection);
    // The answer to this conversion, never to an earlier one: each asks for its own property at
    // its own server time, and only an answer that names both counts.
    std::optional<XSelectionEvent> convert(Atom selection, Atom target);
    std::optional<Time> server_time();
    // The first event `wanted` accepts within the conversion wait; the others are noted.
    std::optional<XEvent> wait_for(const std::function<bool(const XEvent&)>& wanted);
    std::optional<Window> active_window();

    Display* m_display;
    Window m_root;
    Window m_window = None;
    int m_fixes_event_base = 0;
    bool m_fixes = false;
    Atom m_utf8_string, m_clipboard, m_stamp, m_incr, m_net_active_window, m_net_wm_pid;
    // Conversions take turns with these properties, so that an owner's late answer to an
    // abandoned one lands where the next one never reads.
    std::array<Atom, 4> m_properties{};
    std::size_t m_conversions = 0;
    // The server time at which another client last took PRIMARY, once that has been seen.
    std::optional<Time> m_primary_taken;
};

}  // namespace marlowen
