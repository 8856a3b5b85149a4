#include "platform/windows/win32/win32_watcher.hpp"

#include <objbase.h>

#include <cstdint>
#include <optional>

#include "platform/windows/uia/uia_selection_reader.hpp"
#include "platform/windows/win32/win32_capture_sources.hpp"
#include "platform/windows/win32/win32_mouse_hook.hpp"
#include "watcher/watcher_skeleton.hpp"

namespace marlowen {

namespace {

// The capture thread's sources: UI Automation in the multithreaded COM apartment, entered on
// that thread and left when the sources go.
class ApartmentSources final : public CaptureSources {
  public:
    static std::unique_ptr<ApartmentSources> open() {
        const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        auto reader = UiaSelectionReader::create();
        if (!reader) {
            if (SUCCEEDED(com)) CoUninitialize();
            return nullptr;
        }
        return std::unique_ptr<ApartmentSources>(
            new ApartmentSources(SUCCEEDED(com), std::move(reader)));
    }
    ~ApartmentSources() override {
        m_sources.reset();
        m_reader.reset();
        if (m_entered) CoUninitialize();
    }

    AppIdentity foreground_app() override { return m_sources->foreground_app(); }
    std::optional<SelectedText> selected_text(const CaptureRequest& request) override {
        return m_sources->selected_text(request);
    }
    std::optional<std::string> fallback_text(const CaptureRequest& request) override {
        return m_sources->fallback_text(request);
    }
    std::optional<ScreenPoint> cursor() override { return m_sources->cursor(); }

  private:
    ApartmentSources(bool entered, std::unique_ptr<UiaSelectionReader> reader)
        : m_entered(entered), m_reader(std::move(reader)) {
        m_sources.emplace(*m_reader);
    }

    bool m_entered;
    std::unique_ptr<UiaSelectionReader> m_reader;
    std::optional<Win32CaptureSources> m_sources;
};

// The Windows desktop's part of the watcher: the low-level mouse hook for gestures, UI
// Automation (and the simulated copy) for the text.
class Win32WatcherBackend final : public WatcherBackend {
  public:
    explicit Win32WatcherBackend(HWND card_window) : m_card_window(card_window) {}
    ~Win32WatcherBackend() override { stop_gestures(); }

    std::unique_ptr<CaptureSources> open_capture_sources() override {
        return ApartmentSources::open();
    }

    void start_gestures(GestureHooks hooks) override {
        m_hook.emplace(std::move(hooks));
        // A hook that cannot be installed leaves forced captures working.
        m_hook->start();
    }

    void stop_gestures() override {
        if (m_hook) m_hook->stop();
    }

    // The popup and the welcome window do not count: only the card's clicks are its own.
    bool over_card(ScreenPoint point) override { return is_over_window(m_card_window, point); }

    std::chrono::milliseconds double_click_time() override {
        return std::chrono::milliseconds(GetDoubleClickTime());
    }

  private:
    HWND m_card_window;
    std::optional<Win32MouseHook> m_hook;
};

}  // namespace

std::unique_ptr<SelectionWatcher> make_win32_watcher(WatcherSetup setup) {
    // The handle travels as the system's window name; it is the HWND's own bits.
    const auto card_window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(setup.card_window));
    return make_selection_watcher(std::move(setup),
                                  std::make_unique<Win32WatcherBackend>(card_window));
}

}  // namespace marlowen
