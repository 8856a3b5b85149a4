#pragma once

#include <optional>
#include <string_view>

#include "base/geometry.hpp"
#include "watcher/capture_request.hpp"

namespace marlowen {

// The focused window as a Wayland desktop describes it.
struct FocusedWindow {
    long pid = 0;                 // 0 when the desktop does not say
    std::optional<Rect> content;  // the window's content on the screen, when known
};

// Sway's get_tree answer: the focused window, found anywhere in the tree, floating ones
// included. Nothing when no window has the focus (an empty workspace) or the answer is no tree.
std::optional<FocusedWindow> sway_focused_window(std::string_view tree_json);

// Hyprland's j/cursorpos answer: {"x": .., "y": ..}.
std::optional<ScreenPoint> hyprland_cursor(std::string_view answer_json);

// Hyprland's j/activewindow answer; its "at" and "size" give the content.
std::optional<FocusedWindow> hyprland_active_window(std::string_view answer_json);

}  // namespace marlowen
