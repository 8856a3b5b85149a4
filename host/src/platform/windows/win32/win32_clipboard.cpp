#include "platform/windows/win32/win32_clipboard.hpp"

#include <cstring>

namespace marlowen {
namespace {

constexpr int kOpenTries = 10;
constexpr DWORD kOpenRetryMs = 10;

}  // namespace

ClipboardScope::ClipboardScope(HWND owner) {
    for (int attempt = 0; attempt < kOpenTries && !m_open; ++attempt) {
        if (attempt > 0) Sleep(kOpenRetryMs);
        m_open = OpenClipboard(owner) != FALSE;
    }
}

ClipboardScope::~ClipboardScope() {
    if (m_open) CloseClipboard();
}

std::expected<void, std::string> write_clipboard_text(HWND owner, std::wstring_view text) {
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    if (block == nullptr) return std::unexpected(std::string("out of memory for the clipboard"));
    auto* units = static_cast<wchar_t*>(GlobalLock(block));
    if (units == nullptr) {
        GlobalFree(block);
        return std::unexpected(std::string("out of memory for the clipboard"));
    }
    std::memcpy(units, text.data(), text.size() * sizeof(wchar_t));
    units[text.size()] = L'\0';
    GlobalUnlock(block);

    ClipboardScope open(owner);
    if (!open) {
        GlobalFree(block);
        return std::unexpected(std::string("the clipboard is not available"));
    }
    if (!EmptyClipboard() || SetClipboardData(CF_UNICODETEXT, block) == nullptr) {
        // Still ours only when the clipboard did not take it.
        GlobalFree(block);
        return std::unexpected(std::string("the clipboard could not be written"));
    }
    return {};
}

}  // namespace marlowen
