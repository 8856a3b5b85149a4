#pragma once

#include "platform/windows/uia/uia_selection_reader.hpp"
#include "watcher/capture_sources.hpp"

namespace marlowen {

// The capture worker's view of a Windows desktop: the foreground process, the focused
// element's selection through UI Automation, and for forced requests the simulated copy.
// Called on the worker's thread only, the thread the reader was made on.
class Win32CaptureSources final : public CaptureSources {
  public:
    explicit Win32CaptureSources(UiaSelectionReader& reader) : m_reader(reader) {}

    AppIdentity foreground_app() override;
    std::optional<SelectedText> selected_text(const CaptureRequest& request) override;
    std::optional<std::string> fallback_text(const CaptureRequest& request) override;
    std::optional<ScreenPoint> cursor() override;

  private:
    UiaSelectionReader& m_reader;
};

}  // namespace marlowen
