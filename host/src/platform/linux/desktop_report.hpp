#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

#include "watcher/capture_request.hpp"

namespace marlowen {

// What a desktop that reports through a helper of ours (the GNOME Shell extension, the KWin
// script) says: where the pointer is and which process has the focus. Asked on the capture
// worker's thread; empty functions when the desktop has no such helper.
struct DesktopReport {
    std::function<std::optional<ScreenPoint>()> pointer;
    std::function<long()> focused_pid;  // 0 when unknown
};

// What a desktop's helper answered to one question, and when.
struct HelperAnswer {
    ScreenPoint point;
    long pid = 0;
    std::chrono::steady_clock::time_point at;
};

// The report that puts each question to `ask`.
inline DesktopReport report_asking(std::function<std::optional<HelperAnswer>()> ask) {
    return DesktopReport{
        .pointer = [ask]() -> std::optional<ScreenPoint> {
            if (auto answer = ask()) return answer->point;
            return std::nullopt;
        },
        .focused_pid = [ask]() -> long {
            if (auto answer = ask()) return answer->pid;
            return 0;
        },
    };
}

}  // namespace marlowen
