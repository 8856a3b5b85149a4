#pragma once

#include <windows.h>

#include "watcher/windows_simulated_copy.hpp"

namespace marlowen {

// The simulated copy's system calls on Win32: the clipboard (every format that is a block of
// memory), its sequence number, the modifier keys, the named borrow events and keyboard input.
// It owns a hidden message-only window for the duration of one copy, so that writing the
// clipboard has an owner; make one per copy, on the thread that runs it.
class Win32CopySystem final : public CopySystem {
  public:
    Win32CopySystem();
    ~Win32CopySystem() override;
    Win32CopySystem(const Win32CopySystem&) = delete;
    Win32CopySystem& operator=(const Win32CopySystem&) = delete;

    bool clipboard_has(std::uint32_t format) override;
    std::optional<ClipboardContents> save_clipboard() override;
    bool restore_clipboard(const ClipboardContents& contents) override;
    std::optional<std::u16string> read_clipboard_text() override;
    std::uint32_t clipboard_sequence() override;
    bool modifiers_held() override;
    void signal_event(std::string_view name) override;
    void send_keys(const std::array<KeyStroke, 4>& keys) override;
    std::chrono::steady_clock::time_point now() override;
    void sleep_for(std::chrono::milliseconds duration) override;

    // Beside the copy: what a test puts on the clipboard and takes off it.
    bool write_clipboard_text(std::u16string_view text);
    bool clear_clipboard();

  private:
    HWND m_window = nullptr;
};

}  // namespace marlowen
