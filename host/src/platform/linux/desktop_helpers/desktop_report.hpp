#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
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

// The pointer and the focus are asked one after the other for the same selection: one answer
// serves both while it is this fresh.
inline constexpr std::chrono::milliseconds kAnswerReuse{150};

// The report that puts each question to `ask`, or takes a fresh enough earlier answer.
inline DesktopReport report_asking(std::function<std::optional<HelperAnswer>()> ask) {
    struct Asked {
        std::function<std::optional<HelperAnswer>()> ask;
        std::mutex mutex;  // one question at a time
        std::optional<HelperAnswer> last;
    };
    auto asked = std::make_shared<Asked>();
    asked->ask = std::move(ask);
    auto answer = [asked]() -> std::optional<HelperAnswer> {
        std::lock_guard lock(asked->mutex);
        if (asked->last && std::chrono::steady_clock::now() - asked->last->at <= kAnswerReuse) {
            return asked->last;
        }
        auto seen = asked->ask();
        if (seen) asked->last = seen;
        return seen;
    };
    return DesktopReport{
        .pointer = [answer]() -> std::optional<ScreenPoint> {
            if (auto seen = answer()) return seen->point;
            return std::nullopt;
        },
        .focused_pid = [answer]() -> long {
            if (auto seen = answer()) return seen->pid;
            return 0;
        },
    };
}

}  // namespace marlowen
