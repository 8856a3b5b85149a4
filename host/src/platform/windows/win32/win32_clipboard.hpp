#pragma once

#include <windows.h>

#include <expected>
#include <string>
#include <string_view>

namespace marlowen {

// The clipboard opened for `owner`, trying again for a moment while another program (the one
// copying, above all) holds it; closed when the scope ends.
class ClipboardScope {
  public:
    explicit ClipboardScope(HWND owner);
    ~ClipboardScope();
    ClipboardScope(const ClipboardScope&) = delete;
    ClipboardScope& operator=(const ClipboardScope&) = delete;
    explicit operator bool() const { return m_open; }

  private:
    bool m_open = false;
};

// Replaces the clipboard's content with this text as CF_UNICODETEXT. Windows keeps text only from
// a clipboard opened by a window, so `owner` must be one of this thread's. The reason in words when
// it could not.
std::expected<void, std::string> write_clipboard_text(HWND owner, std::wstring_view text);

}  // namespace marlowen
