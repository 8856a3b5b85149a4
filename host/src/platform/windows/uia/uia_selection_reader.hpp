#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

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
    // How long UI Automation waits for a program to answer: one that hangs must not hold up the
    // capture, nor the end of the program. Set where the system allows it (IUIAutomation2).
    static constexpr unsigned long kConnectionTimeoutMs = 1000;
    static constexpr unsigned long kTransactionTimeoutMs = 1000;

    // Makes a COM object of the class with the interface (CoCreateInstance, in process).
    using CreateObject = std::function<HRESULT(REFCLSID, REFIID, void**)>;
    static HRESULT create_in_process(REFCLSID object_class, REFIID iid, void** object);

    // Nothing when UI Automation cannot be created; the caller has initialised COM.
    static std::unique_ptr<UiaSelectionReader> create(
        const CreateObject& create_object = create_in_process);
    // Takes over one reference to the automation object.
    explicit UiaSelectionReader(uia::IUIAutomation* automation) : m_automation(automation) {}
    ~UiaSelectionReader();
    UiaSelectionReader(const UiaSelectionReader&) = delete;
    UiaSelectionReader& operator=(const UiaSelectionReader&) = delete;

    // Nothing when any step fails or the focused element has no text selection. The
    // rectangles are empty when the element gives none.
    std::optional<SelectedText> read();

    // The connection and transaction time-outs in force; nothing without IUIAutomation2.
    std::optional<std::pair<unsigned long, unsigned long>> timeouts() const;

  private:
    uia::IUIAutomation* m_automation;
};

}  // namespace marlowen
