#pragma once

#include <optional>
#include <string>
#include <vector>

#include "watcher/app_identity.hpp"
#include "watcher/capture_request.hpp"

namespace marlowen {

// A selection as the system hands it over, before any rule is applied.
struct SelectedText {
    std::string text;  // UTF-8; malformed sequences are mended later
    // Consecutive (left, top, width, height) quadruples in physical pixels; fewer than four
    // values when the system knows no rectangle.
    std::vector<double> rectangles{};
};

// What a backend provides to the capture worker. Called on the worker's thread only.
class CaptureSources {
  public:
    virtual ~CaptureSources() = default;
    // The application in the foreground; empty members when it cannot be found.
    virtual AppIdentity foreground_app() = 0;
    // The selected text of the foreground application, the way the system offers it.
    virtual std::optional<SelectedText> selected_text(const CaptureRequest& request) = 0;
    // For forced requests whose selection gave no usable text: the system's second way of
    // getting at it.
    virtual std::optional<std::string> fallback_text(const CaptureRequest& request) = 0;
    // Nothing when the pointer cannot be found.
    virtual std::optional<ScreenPoint> cursor() = 0;
};

}  // namespace marlowen
