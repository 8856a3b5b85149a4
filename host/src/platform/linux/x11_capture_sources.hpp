#pragma once

#include <X11/Xlib.h>

#include <chrono>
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
    std::optional<XSelectionEvent> convert(Atom selection, Atom target);
    std::optional<Window> active_window();

    Display* m_display;
    Window m_root;
    Window m_window = None;
    int m_fixes_event_base = 0;
    bool m_fixes = false;
    Atom m_utf8_string, m_clipboard, m_property, m_incr, m_net_active_window, m_net_wm_pid;
    // The server time at which another client last took PRIMARY, once that has been seen.
    std::optional<Time> m_primary_taken;
};

}  // namespace marlowen
