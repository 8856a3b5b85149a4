#include "platform/windows/win32/win32_capture_sources.hpp"

#include <windows.h>

#include "platform/windows/win32/win32_copy_system.hpp"
#include "platform/windows/win32/win32_foreground.hpp"
#include "platform/windows/win32/win32_text.hpp"
#include "watcher/windows_simulated_copy.hpp"

namespace marlowen {

AppIdentity Win32CaptureSources::foreground_app() { return foreground_identity(); }

std::optional<SelectedText> Win32CaptureSources::selected_text(const CaptureRequest&) {
    return m_reader.read();
}

std::optional<std::string> Win32CaptureSources::fallback_text(const CaptureRequest&) {
    Win32CopySystem system;
    const std::optional<std::u16string> copied = simulated_copy(system);
    if (!copied) return std::nullopt;
    return narrow(
        std::wstring_view(reinterpret_cast<const wchar_t*>(copied->data()), copied->size()));
}

std::optional<ScreenPoint> Win32CaptureSources::cursor() {
    POINT point{};
    if (!GetCursorPos(&point)) return std::nullopt;
    return ScreenPoint{static_cast<std::int32_t>(point.x), static_cast<std::int32_t>(point.y)};
}

}  // namespace marlowen
