#pragma once

#include <functional>
#include <optional>

#include "watcher/capture_request.hpp"

namespace marlowen {

// What a desktop that reports through a helper of ours (the GNOME Shell extension, the KWin
// script) says: where the pointer is and which process has the focus. Asked on the capture
// worker's thread; empty functions when the desktop has no such helper.
struct DesktopReport {
    std::function<std::optional<ScreenPoint>()> pointer;
    std::function<long()> focused_pid;  // 0 when unknown
};

}  // namespace marlowen
