#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace marlowen {

// Clipboard formats, by their numbers on the system that has them.
inline constexpr std::uint32_t kTextFormat = 13;  // UTF-16 text
// A picture or copied files on the clipboard: a simulated copy would overwrite something the
// user cannot get back from the text we restore, so it is not attempted.
inline constexpr std::array<std::uint32_t, 4> kUnsafeFormats = {2, 8, 15, 17};

// The maker's other programs watch these around any program borrowing the clipboard.
inline constexpr std::string_view kBorrowEvent = "Local\\dev.ostravel.clipboard.borrow";
inline constexpr std::string_view kBorrowEndEvent = "Local\\dev.ostravel.clipboard.borrow.end";

// One key of the simulated copy: a virtual-key code going down or coming up.
struct KeyStroke {
    std::uint16_t key = 0;
    bool up = false;
    friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

// Ctrl+C, and nothing else: a modifier the user still holds stays down.
inline constexpr std::array<KeyStroke, 4> kCopyKeys = {
    KeyStroke{0x11, false},  // Control
    KeyStroke{0x43, false},  // C
    KeyStroke{0x43, true},
    KeyStroke{0x11, true},
};

// How long the foreground application gets to answer the copy, and how often we look.
inline constexpr std::chrono::milliseconds kCopyWait{400};
inline constexpr std::chrono::milliseconds kCopyPoll{15};

// The system calls a simulated copy makes. Text goes in and out as UTF-16 exactly as the
// clipboard holds it, so that the user's clipboard comes back unchanged, unpaired surrogates
// included.
class CopySystem {
  public:
    virtual ~CopySystem() = default;
    virtual bool clipboard_has(std::uint32_t format) = 0;
    // Nothing when the text cannot be read.
    virtual std::optional<std::u16string> read_clipboard_text() = 0;
    virtual bool write_clipboard_text(std::u16string_view text) = 0;
    virtual bool clear_clipboard() = 0;
    virtual std::uint32_t clipboard_sequence() = 0;
    // Signals the named event when another program created it; nothing otherwise.
    virtual void signal_event(std::string_view name) = 0;
    virtual void send_keys(const std::array<KeyStroke, 4>& keys) = 0;
    virtual std::chrono::steady_clock::time_point now() = 0;
    virtual void sleep_for(std::chrono::milliseconds duration) = 0;
};

// Presses Ctrl+C in the foreground application, waits for the clipboard to change, reads the
// text and puts the user's text back (or empties the clipboard when it held none). The copied
// text, untrimmed; nothing when the clipboard holds a picture or files, when nothing was copied
// in time, or when the copy could not be read.
std::optional<std::u16string> simulated_copy(CopySystem& system);

}  // namespace marlowen
