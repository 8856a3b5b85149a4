/*
 * Decides, from environment variables and the compositor's announced globals, which session the
 * program runs in and which feed supplies the selection, the pointer and the focus. session_of
 * classifies the session, choose_desktop_sources picks the selection feed by protocol support and
 * the other two by session, and fallback_pointer supplies a position where the desktop reports
 * none. environment_session_facts leaves the globals empty for the caller to fill before choosing.
 */
#include "watcher/desktop_sources.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "watcher/anchor_rules.hpp"

namespace marlowen {
namespace {

// Lowers ASCII letters only; every other byte, UTF-8 sequences included, passes unchanged.
std::string lowered(std::string_view text) {
    std::string out(text);
    std::ranges::transform(out, out.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return out;
}

bool desktop_named(std::string_view list, std::string_view name) {
    // Only the list is lowered, so `name` must already be in lower case; e.g. "ubuntu:GNOME"
    // matches "gnome".
    const std::string all = lowered(list);
    std::size_t start = 0;
    // Running while start equals the size tests a trailing empty entry; after the last entry start
    // becomes size + 1, which ends the loop.
    while (start <= all.size()) {
        const std::size_t end = std::min(all.find(':', start), all.size());
        if (std::string_view(all).substr(start, end - start) == name) return true;
        start = end + 1;
    }
    return false;
}

std::optional<std::uint32_t> offered(const SessionFacts& facts, std::string_view interface) {
    std::optional<std::uint32_t> best;
    for (const OfferedGlobal& global : facts.globals) {
        // The highest version among repeated announcements wins; nothing only when the interface
        // is absent, so a version-0 entry still yields a value.
        if (global.interface == interface) best = std::max(best.value_or(0), global.version);
    }
    return best;
}

SessionKind session_of(const SessionFacts& facts) {
    // Without WAYLAND_DISPLAY the session is X11, whatever the desktop name says.
    if (!facts.wayland_display) return SessionKind::X11;
    // The compositor's own sign outranks the desktop name, which users and launchers rewrite.
    if (facts.hyprland_signature) return SessionKind::Hyprland;
    if (facts.sway_socket) return SessionKind::Sway;
    if (desktop_named(facts.current_desktop, "gnome")) return SessionKind::Gnome;
    if (desktop_named(facts.current_desktop, "kde")) return SessionKind::Kde;
    if (desktop_named(facts.current_desktop, "hyprland")) return SessionKind::Hyprland;
    if (desktop_named(facts.current_desktop, "sway")) return SessionKind::Sway;
    return SessionKind::OtherWayland;
}

}  // namespace

DesktopSources choose_desktop_sources(const SessionFacts& facts) {
    DesktopSources sources;
    sources.session = session_of(facts);
    if (sources.session == SessionKind::X11) return sources;

    // Primary selections came to the wlr protocol in its version 2; the ext one has them always.
    if (offered(facts, kExtDataControl)) {
        sources.selection = SelectionFeed::ExtDataControl;
    } else if (offered(facts, kWlrDataControl).value_or(0) >= 2) {
        sources.selection = SelectionFeed::WlrDataControl;
    } else {
        sources.selection = SelectionFeed::XWaylandPrimary;
    }

    switch (sources.session) {
        case SessionKind::Gnome:
            sources.pointer = PointerFeed::GnomeExtension;
            sources.focus = FocusFeed::GnomeExtension;
            break;
        case SessionKind::Kde:
            sources.pointer = PointerFeed::KWinScript;
            sources.focus = FocusFeed::KWinScript;
            break;
        case SessionKind::Hyprland:
            sources.pointer = PointerFeed::Hyprland;
            sources.focus = FocusFeed::Hyprland;
            break;
        case SessionKind::Sway:
            sources.pointer = PointerFeed::Fallback;
            sources.focus = FocusFeed::Sway;
            break;
        default:
            sources.pointer = PointerFeed::Fallback;
            // Only OtherWayland reaches this branch, since X11 returned earlier; any version of
            // the toplevel protocol is enough.
            sources.focus = offered(facts, kWlrForeignToplevel) ? FocusFeed::ForeignToplevel
                                                                : FocusFeed::Unknown;
            break;
    }
    return sources;
}

SessionFacts environment_session_facts() {
    SessionFacts facts;
    if (const char* desktop = std::getenv("XDG_CURRENT_DESKTOP")) facts.current_desktop = desktop;
    facts.wayland_display = std::getenv("WAYLAND_DISPLAY") != nullptr;
    facts.hyprland_signature = std::getenv("HYPRLAND_INSTANCE_SIGNATURE") != nullptr;
    facts.sway_socket = std::getenv("SWAYSOCK") != nullptr;
    return facts;
}

const char* session_name(SessionKind kind) {
    switch (kind) {
        case SessionKind::X11:
            return "x11";
        case SessionKind::Gnome:
            return "gnome";
        case SessionKind::Kde:
            return "kde";
        case SessionKind::Sway:
            return "sway";
        case SessionKind::Hyprland:
            return "hyprland";
        case SessionKind::OtherWayland:
            break;
    }
    // OtherWayland, and any value outside the enumerators, ends here with the generic name.
    return "wayland";
}

std::optional<ScreenPoint> fallback_pointer(std::optional<SeenPointer> last_seen,
                                            std::chrono::steady_clock::time_point now,
                                            std::optional<Rect> focused_content) {
    // The last pointer counts only when at most three seconds old and not stamped after `now`; a
    // future stamp is ignored instead of taken as fresh.
    if (last_seen && now >= last_seen->at && now - last_seen->at <= kRecentPointer) {
        return last_seen->point;
    }
    if (!focused_content) return std::nullopt;
    constexpr double kInset = 8;
    const Rect& r = *focused_content;
    // Example: content (100, 200, 800, 600) gives (108, 208 + kCursorBoxHeight); a rectangle
    // smaller than the inset pins the point to its right or bottom edge.
    const double x = r.x + std::min(kInset, r.w);
    const double y = r.y + std::min(kInset + kCursorBoxHeight, r.h);
    return ScreenPoint{static_cast<std::int32_t>(std::lround(x)),
                       static_cast<std::int32_t>(std::lround(y))};
}

}  // namespace marlowen
