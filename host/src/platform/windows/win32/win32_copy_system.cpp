#include "platform/windows/win32/win32_copy_system.hpp"

#include <cstring>
#include <cwchar>
#include <thread>

#include "platform/windows/win32/win32_clipboard.hpp"
#include "platform/windows/win32/win32_handle.hpp"
#include "platform/windows/win32/win32_text.hpp"

namespace marlowen {

// The clipboard's text is UTF-16 on both sides of the casts below.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

Win32CopySystem::Win32CopySystem() {
    // A message-only window of the predefined static class: nothing to register, never shown.
    m_window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
}

Win32CopySystem::~Win32CopySystem() {
    // Ownership of what we wrote ends with the window; the text stays on the clipboard.
    if (m_window) DestroyWindow(m_window);
}

bool Win32CopySystem::clipboard_has(std::uint32_t format) {
    return IsClipboardFormatAvailable(format) != FALSE;
}

std::optional<ClipboardContents> Win32CopySystem::save_clipboard() {
    ClipboardScope open(m_window);
    if (!open) return std::nullopt;
    ClipboardContents saved;
    std::size_t total = 0;
    SetLastError(ERROR_SUCCESS);
    for (UINT format = EnumClipboardFormats(0); format != 0;
         format = EnumClipboardFormats(format)) {
        if (!clipboard_format_savable(format)) return std::nullopt;
        // A format rendered on request: its owner renders it now, or it cannot be saved.
        const HANDLE data = GetClipboardData(format);
        if (!data) return std::nullopt;
        const SIZE_T size = GlobalSize(data);
        total += size;
        if (size == 0 || total > kMaxSavedClipboardBytes) return std::nullopt;
        const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(data));
        if (!bytes) return std::nullopt;
        saved.push_back({format, std::vector<std::uint8_t>(bytes, bytes + size)});
        GlobalUnlock(data);
    }
    // The enumeration ends with no error only when every format was seen.
    if (GetLastError() != ERROR_SUCCESS) return std::nullopt;
    return saved;
}

bool Win32CopySystem::restore_clipboard(const ClipboardContents& contents) {
    ClipboardScope open(m_window);
    if (!open || !EmptyClipboard()) return false;
    bool all = true;
    for (const ClipboardFormat& item : contents) {
        const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, item.bytes.size());
        void* target = block ? GlobalLock(block) : nullptr;
        if (!target) {
            if (block) GlobalFree(block);
            all = false;
            continue;
        }
        std::memcpy(target, item.bytes.data(), item.bytes.size());
        GlobalUnlock(block);
        // The clipboard owns the block once it took it.
        if (!SetClipboardData(item.format, block)) {
            GlobalFree(block);
            all = false;
        }
    }
    return all;
}

bool Win32CopySystem::modifiers_held() {
    return (GetAsyncKeyState(VK_MENU) & 0x8000) != 0 || (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0;
}

std::optional<std::u16string> Win32CopySystem::read_clipboard_text() {
    ClipboardScope open(m_window);
    if (!open) return std::nullopt;
    const HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (!data) return std::nullopt;
    const auto* units = static_cast<const wchar_t*>(GlobalLock(data));
    if (!units) return std::nullopt;
    // The terminator is looked for within the block only: its owner may have left it out.
    const std::size_t capacity = GlobalSize(data) / sizeof(wchar_t);
    const std::size_t length = wcsnlen(units, capacity);
    std::u16string text(length, u'\0');
    std::memcpy(text.data(), units, length * sizeof(wchar_t));
    GlobalUnlock(data);
    return text;
}

bool Win32CopySystem::write_clipboard_text(std::u16string_view text) {
    const std::wstring_view units(reinterpret_cast<const wchar_t*>(text.data()), text.size());
    return marlowen::write_clipboard_text(m_window, units).has_value();
}

bool Win32CopySystem::clear_clipboard() {
    ClipboardScope open(m_window);
    return open && EmptyClipboard();
}

std::uint32_t Win32CopySystem::clipboard_sequence() { return GetClipboardSequenceNumber(); }

void Win32CopySystem::signal_event(std::string_view name) {
    // Only opened, never created: when no other program made it, there is nobody to tell.
    const Handle event(OpenEventW(EVENT_MODIFY_STATE, FALSE, widen(name).c_str()));
    if (event.valid()) SetEvent(event.get());
}

void Win32CopySystem::send_keys(const std::array<KeyStroke, 4>& keys) {
    INPUT inputs[4] = {};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        inputs[i].type = INPUT_KEYBOARD;
        inputs[i].ki.wVk = keys[i].key;
        inputs[i].ki.dwFlags = keys[i].up ? KEYEVENTF_KEYUP : 0;
    }
    SendInput(4, inputs, sizeof(INPUT));
}

std::chrono::steady_clock::time_point Win32CopySystem::now() {
    return std::chrono::steady_clock::now();
}

void Win32CopySystem::sleep_for(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
}

}  // namespace marlowen
