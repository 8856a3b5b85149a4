#pragma once

#include <optional>
#include <string>
#include <vector>

#include "watcher/desktop_answers.hpp"

namespace marlowen {

// Sway's IPC socket ($SWAYSOCK): the focused window, from its get_tree answer.
std::optional<FocusedWindow> sway_focused();

// Hyprland's IPC socket (its instance signature names the folder): the pointer and the active
// window.
std::optional<ScreenPoint> hyprland_pointer();
std::optional<FocusedWindow> hyprland_focused();
// Where Hyprland's IPC socket is looked for, given $XDG_RUNTIME_DIR and the instance signature
// (either may be missing): in the user's runtime folder, or under /tmp, where older versions
// kept it, only in a session that names no runtime folder. None for a signature that is not a
// plain folder name.
std::vector<std::string> hyprland_socket_places(const char* runtime_dir, const char* signature);

// The executable's path of a process; empty when it cannot be read.
std::string executable_of(long pid);

}  // namespace marlowen
