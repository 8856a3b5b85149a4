/*
 * Registers a global key combination on the X11 root window through GDK and turns its presses into
 * a callback. grab resolves the key's keycode and the Alt and Num Lock modifier bits, grabs the
 * key under each of the four Caps Lock and Num Lock combinations, and installs filter on the root
 * window. filter then consumes matching key events on the GDK main loop and hands presses and
 * releases to m_key, whose press() decides whether the callback fires. The object's address is the
 * filter's data, so it must outlive the installed filter.
 */
#include "platform/linux/x11/x11_shortcut.hpp"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

#include <array>
#include <cctype>
#include <cstring>
#include <string_view>

namespace marlowen {
namespace {

// XKB names keys by their place on the keyboard, whatever letter the active layout puts there.
unsigned int shortcut_keycode(Display* display) {
    // Stays 0 when no key carries the XKB name; 0 is not a usable keycode, so it marks "not found"
    // both for the letter lookup below and for grab.
    unsigned int found = 0;
    if (XkbDescPtr keyboard = XkbGetMap(display, 0, XkbUseCoreKbd)) {
        if (XkbGetNames(display, XkbKeyNamesMask, keyboard) == Success && keyboard->names &&
            keyboard->names->keys) {
            for (int code = keyboard->min_key_code; code <= keyboard->max_key_code; ++code) {
                // XKB key names are fixed-size fields that need not end in a NUL, so strnlen caps
                // the length at XkbKeyNameLength before comparing.
                const std::string_view name(
                    keyboard->names->keys[code].name,
                    strnlen(keyboard->names->keys[code].name, XkbKeyNameLength));
                if (name == kShortcut.xkb_key_name) {
                    found = static_cast<unsigned int>(code);
                    break;
                }
            }
        }
        // Frees the names fetched above together with the map, on both the found and the not-found
        // path.
        XkbFreeKeyboard(keyboard, 0, True);
    }
    // Latin letters' keysyms are their lower-case ASCII codes.
    if (found == 0) {
        // E.g. a letter 'E' becomes 'e', whose keysym is XK_e; the cast keeps tolower's result in
        // unsigned char range.
        const auto letter = static_cast<unsigned char>(std::tolower(kShortcut.letter));
        // Unlike the XKB search this follows the active layout; it yields 0 when no key produces
        // the keysym, which grab treats as failure.
        found = XKeysymToKeycode(display, static_cast<KeySym>(letter));
    }
    return found;
}

// The modifier bit that carries the keysym, e.g. Mod2 for Num_Lock on most set-ups.
unsigned int modifier_of(Display* display, KeySym keysym, unsigned int fallback) {
    // A keysym that no key produces gives code 0, which skips the search and leaves the fallback.
    const KeyCode code = XKeysymToKeycode(display, keysym);
    unsigned int mask = 0;
    if (XModifierKeymap* map = XGetModifierMapping(display)) {
        // modifiermap holds 8 rows (Shift, Lock, Control, Mod1 to Mod5) of max_keypermod keycodes
        // each; when the key sits in several rows, the last row found wins.
        for (int modifier = 0; modifier < 8 && code != 0; ++modifier) {
            for (int k = 0; k < map->max_keypermod; ++k) {
                if (map->modifiermap[modifier * map->max_keypermod + k] == code) {
                    mask = 1u << modifier;
                }
            }
        }
        XFreeModifiermap(map);
    }
    // E.g. Num_Lock found in row 4 gives 1 << 4, which is Mod2Mask; not found at all gives the
    // caller's fallback.
    return mask != 0 ? mask : fallback;
}

}  // namespace

bool X11Shortcut::grab(std::function<void()> on_press) {
    GdkDisplay* gdk_display = gdk_display_get_default();
    // Only an X11 GDK display has an Xlib connection to grab on; under any other backend nothing
    // is grabbed.
    if (gdk_display == nullptr || !GDK_IS_X11_DISPLAY(gdk_display)) return false;
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display);
    const Window root = DefaultRootWindow(display);

    m_on_press = std::move(on_press);
    m_keycode = shortcut_keycode(display);
    if (m_keycode == 0) return false;
    // Shift has a fixed bit; Alt's bit is looked up because a layout can put Alt_L on another
    // modifier than Mod1.
    m_modifiers = (kShortcut.alt ? modifier_of(display, XK_Alt_L, Mod1Mask) : 0u) |
                  (kShortcut.shift ? static_cast<unsigned int>(ShiftMask) : 0u);
    const unsigned int num_lock = modifier_of(display, XK_Num_Lock, Mod2Mask);
    // filter clears these bits from the event state before comparing, so Caps Lock or Num Lock
    // being on does not stop a match.
    m_lock_modifiers = LockMask | num_lock;
    // A key grab matches its modifiers exactly, so each lock state needs its own grab: none, Caps,
    // Num, both.
    const std::array<unsigned int, 4> locks = {0u, LockMask, num_lock, LockMask | num_lock};

    // Repeated presses of a held key arrive without releases in between.
    Bool supported = False;
    // Whether the server supports this is not consulted; grabbing goes on either way.
    XkbSetDetectableAutoRepeat(display, True, &supported);

    // A conflicting grab is reported asynchronously as an error; the trap keeps it from GDK's
    // default handling, and XSync makes it arrive before the pop reads it.
    gdk_x11_display_error_trap_push(gdk_display);
    for (unsigned int lock : locks) {
        XGrabKey(display, static_cast<int>(m_keycode), m_modifiers | lock, root, False,
                 GrabModeAsync, GrabModeAsync);
    }
    XSync(display, False);
    if (gdk_x11_display_error_trap_pop(gdk_display) != 0) {
        // Another program holds the combination: give back whatever was taken, say nothing.
        gdk_x11_display_error_trap_push(gdk_display);
        for (unsigned int lock : locks) {
            XUngrabKey(display, static_cast<int>(m_keycode), m_modifiers | lock, root);
        }
        // Ungrabbing combinations that were never taken can fail too; those errors are discarded.
        gdk_x11_display_error_trap_pop_ignored(gdk_display);
        return false;
    }
    // The static filter receives this as its data and casts it back to reach the members.
    gdk_window_add_filter(gdk_get_default_root_window(),
                          reinterpret_cast<GdkFilterFunc>(&X11Shortcut::filter), this);
    return true;
}

// Runs on the GDK main thread for events reaching the root window; GDK_FILTER_REMOVE keeps GDK
// from handling the shortcut's events any further.
int X11Shortcut::filter(void* xevent, void*, void* data) {
    auto* self = static_cast<X11Shortcut*>(data);
    const auto* event = static_cast<const XEvent*>(xevent);
    if (event->type != KeyPress && event->type != KeyRelease) return GDK_FILTER_CONTINUE;
    const XKeyEvent& key = event->xkey;
    if (key.keycode != self->m_keycode) return GDK_FILTER_CONTINUE;
    // Releases are consumed whatever modifiers are held, so a release after Alt or Shift was let
    // go still reaches m_key.
    if (event->type == KeyRelease) {
        self->m_key.release();
        return GDK_FILTER_REMOVE;
    }
    // E.g. with m_modifiers Mod1|Shift, a state of Mod1|Shift|Mod2 matches, while
    // Mod1|Shift|Control does not and goes on to GDK.
    if ((key.state & ~self->m_lock_modifiers) != self->m_modifiers) return GDK_FILTER_CONTINUE;
    if (self->m_key.press() && self->m_on_press) self->m_on_press();
    return GDK_FILTER_REMOVE;
}

}  // namespace marlowen
