/*
 * Stands in for the desktop's capture sources. The worker reads the public members the test set,
 * and each call appends its name to a log guarded by a mutex. The lock lets threaded tests read
 * calls() while a worker thread is still asking, and calls() returns a copy taken under that lock.
 */
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "watcher/capture_sources.hpp"

namespace marlowen::testing {

// Capture sources that answer what the test set and log what the worker asked, in order.
class FakeSources final : public CaptureSources {
  public:
    AppIdentity app;
    std::optional<SelectedText> selection;
    std::optional<std::string> fallback;
    // An empty pointer means the position is unknown.
    std::optional<ScreenPoint> pointer;

    AppIdentity foreground_app() override {
        log("app");
        return app;
    }
    std::optional<SelectedText> selected_text(const CaptureRequest&) override {
        log("selection");
        return selection;
    }
    std::optional<std::string> fallback_text(const CaptureRequest&) override {
        log("fallback");
        return fallback;
    }
    std::optional<ScreenPoint> cursor() override {
        log("cursor");
        return pointer;
    }

    std::vector<std::string> calls() const {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

  private:
    void log(std::string call) {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(call));
    }

    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

}  // namespace marlowen::testing
