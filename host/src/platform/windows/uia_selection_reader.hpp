#pragma once

#include <memory>
#include <optional>

#include "watcher/capture_sources.hpp"

namespace marlowen {

namespace uia {
struct IUIAutomation;
}

// The focused element's selection, read through UI Automation: the first selected range's text
// and its rectangles on the screen. Lives on one thread of the multithreaded apartment and is
// used by that thread only.
class UiaSelectionReader {
  public:
    // Nothing when UI Automation cannot be created; the caller has initialised COM.
    static std::unique_ptr<UiaSelectionReader> create();
    // Takes over one reference to the automation object.
    explicit UiaSelectionReader(uia::IUIAutomation* automation) : m_automation(automation) {}
    ~UiaSelectionReader();
    UiaSelectionReader(const UiaSelectionReader&) = delete;
    UiaSelectionReader& operator=(const UiaSelectionReader&) = delete;

    // Nothing when any step fails or the focused element has no text selection. The
    // rectangles are empty when the element gives none.
    std::optional<SelectedText> read();

  private:
    uia::IUIAutomation* m_automation;
};

}  // namespace marlowen
