#pragma once

#include <optional>
#include <string>

#include "watcher/desktop_answers.hpp"

namespace marlowen {

// Sway's IPC socket ($SWAYSOCK): the focused window, from its get_tree answer.
std::optional<FocusedWindow> sway_focused();

// Hyprland's IPC socket (its instance signature names the folder): the pointer and the active
// window.
std::optional<ScreenPoint> hyprland_pointer();
std::optional<FocusedWindow> hyprland_focused();

// The executable's path of a process; empty when it cannot be read.
std::string executable_of(long pid);

}  // namespace marlowen
