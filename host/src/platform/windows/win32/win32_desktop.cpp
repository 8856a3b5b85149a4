/*
 * Carries out the desktop's requests on Win32: it writes text to the clipboard under the main
 * thread's owner window, opens web addresses through the shell, and forwards start-at-login
 * requests to the supplied callbacks. Addresses go through is_web_address before the shell sees
 * them.
 */
#include "platform/windows/win32/win32_desktop.hpp"

#include <objbase.h>
#include <shellapi.h>
#include <windows.h>

#include <string>

#include "platform/windows/win32/win32_clipboard.hpp"
#include "platform/windows/win32/win32_text.hpp"
#include "watcher/selection_watcher.hpp"

namespace marlowen {
namespace {

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char c = text[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool is_web_address(std::string_view url) {
    std::string_view rest;
    if (starts_with_ignoring_case(url, "https://")) {
        rest = url.substr(8);
    } else if (starts_with_ignoring_case(url, "http://")) {
        rest = url.substr(7);
    } else {
        return false;
    }
    if (rest.empty() || rest.front() == '/') return false;
    // Scans the whole address, scheme included: any control byte, space, DEL or double quote
    // rejects it.
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f || c == '"') return false;
    }
    return true;
}

std::expected<void, std::string> Win32Desktop::write_clipboard(std::string_view text) {
    return write_clipboard_text(m_clipboard_owner, widen(text));
}

bool Win32Desktop::open_url(std::string_view url) {
    if (!is_web_address(url)) return false;
    // The shell's handlers may be COM objects; this thread may not have COM yet.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const std::wstring address = widen(url);
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // Only a successful initialization, including one that finds COM already set up in the same
    // mode, is balanced here.
    if (SUCCEEDED(com)) CoUninitialize();
    // ShellExecuteW reports success with a value above 32; smaller values are error codes.
    return result > 32;
}

// An empty setter fails without any call.
bool Win32Desktop::set_autostart(bool on) { return m_autostart.set && m_autostart.set(on); }

std::optional<bool> Win32Desktop::autostart_enabled() {
    if (!m_autostart.enabled) return std::nullopt;
    return m_autostart.enabled();
}

}  // namespace marlowen
