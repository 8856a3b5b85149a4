#include "platform/windows/win32/win32_hotkey.hpp"

#include "app/identity.hpp"
#include "platform/windows/win32/win32_text.hpp"

namespace marlowen {
namespace {

constexpr int kHotkeyId = 1;
constexpr UINT_PTR kReleaseTimer = 1;
constexpr UINT kReleasePollMilliseconds = 30;

}  // namespace

UINT shortcut_virtual_key() {
    const UINT key = MapVirtualKeyW(kShortcut.pc_scan_code, MAPVK_VSC_TO_VK);
    return key != 0 ? key : static_cast<UINT>(kShortcut.letter);
}

Win32Hotkey::~Win32Hotkey() {
    if (m_registered) UnregisterHotKey(window(), kHotkeyId);
}

bool Win32Hotkey::register_shortcut(std::function<void()> on_press) {
    if (m_registered) return true;
    if (!m_window) {
        m_window = Win32HiddenWindow::create(
            widen(kIdentifier) + L".hotkey", L"", Win32HiddenWindow::Kind::MessageOnly,
            [this](UINT message, WPARAM, LPARAM) { return handle(message); });
        if (!m_window) return false;
    }
    m_on_press = std::move(on_press);
    m_virtual_key = shortcut_virtual_key();
    // MOD_NOREPEAT: a held combination reports its first press only.
    const UINT modifiers =
        (kShortcut.alt ? MOD_ALT : 0u) | (kShortcut.shift ? MOD_SHIFT : 0u) | MOD_NOREPEAT;
    m_registered = RegisterHotKey(m_window->handle(), kHotkeyId, modifiers, m_virtual_key) != 0;
    return m_registered;
}

std::optional<LRESULT> Win32Hotkey::handle(UINT message) {
    if (message == WM_HOTKEY) {
        // Not every system honours MOD_NOREPEAT (Wine does not), and a hotkey reports no
        // release: the key counts as held until it is seen up.
        if (m_key.press()) {
            SetTimer(window(), kReleaseTimer, kReleasePollMilliseconds, nullptr);
            if (m_on_press) m_on_press();
        }
        return 0;
    }
    if (message == WM_TIMER) {
        if ((GetAsyncKeyState(static_cast<int>(m_virtual_key)) & 0x8000) == 0) {
            KillTimer(window(), kReleaseTimer);
            m_key.release();
        }
        return 0;
    }
    return std::nullopt;
}

}  // namespace marlowen
