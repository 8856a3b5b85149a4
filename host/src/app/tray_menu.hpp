#pragma once

#include <array>
#include <string_view>

#include "base/geometry.hpp"

namespace marlowen {

class HostCore;

// One entry of the tray menu; an entry without an identifier is a separator.
struct TrayEntry {
    std::string_view id;
    std::string_view label;
};

inline constexpr std::string_view kTrayIconId = "main";
inline constexpr std::string_view kTrayTooltip = "Marlowen";

// In the order shown; all enabled, none checkable, no accelerators.
inline constexpr std::array<TrayEntry, 5> kTrayMenu = {{
    {"open", "Converter"},
    {"settings", "Settings\u2026"},
    {"welcome", "Getting started"},
    {"", ""},
    {"quit", "Quit Marlowen"},
}};

// A menu entry was chosen; an unknown identifier does nothing.
void tray_menu_selected(HostCore& core, std::string_view id);

// The left button was released over the icon, whose rectangle is in physical pixels: hides a
// visible popup, otherwise opens it beside the icon.
void tray_icon_clicked(HostCore& core, const Rect& icon);

// The global shortcut: Alt+Shift with the key where E sits on a US keyboard, whatever letter the
// active layout puts there, so that the chord keeps its place on every layout.
struct ShortcutChord {
    bool alt;
    bool shift;
    // The key's place, by its XKB name and by its set-1 scan code on a PC keyboard.
    std::string_view xkb_key_name;
    unsigned int pc_scan_code;
    // The letter to fall back on when the keyboard cannot say which key is at that place.
    char letter;
};
inline constexpr ShortcutChord kShortcut{true, true, "AD03", 0x12, 'E'};

// The global shortcut's key. A held key repeats its presses; only the first of a hold counts.
class ShortcutKey {
  public:
    // True when this press starts a new hold, and so asks for a capture.
    bool press();
    void release();

  private:
    bool m_down = false;
};

}  // namespace marlowen
