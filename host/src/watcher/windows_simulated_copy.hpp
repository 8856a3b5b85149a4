#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
// How long the user gets to let go of Alt and Shift (the shortcut's own keys) before Ctrl+C,
// which with them held would be another shortcut.
inline constexpr std::chrono::milliseconds kModifierWait{1000};

// One format of the user's clipboard, as the bytes of its memory block.
struct ClipboardFormat {
    std::uint32_t format = 0;
    std::vector<std::uint8_t> bytes;
    friend bool operator==(const ClipboardFormat&, const ClipboardFormat&) = default;
};
using ClipboardContents = std::vector<ClipboardFormat>;

// What is held in memory to be put back: a clipboard larger than this is not borrowed.
inline constexpr std::size_t kMaxSavedClipboardBytes = std::size_t{64} << 20;

// Whether a format's data is a block of memory that can be copied and put back. Bitmaps,
// palettes and metafiles are handles to objects of the system's, the owner-display and private
// formats are the owner's own: their bytes mean nothing once the owner lets go.
bool clipboard_format_savable(std::uint32_t format);

// The system calls a simulated copy makes. Every format goes out and comes back as the bytes the
// clipboard holds, so that the user's clipboard comes back unchanged, unpaired surrogates in its
// text included.
class CopySystem {
  public:
    virtual ~CopySystem() = default;
    virtual bool clipboard_has(std::uint32_t format) = 0;
    // Every format on the clipboard, in its order; nothing when one of them cannot be saved
    // (clipboard_format_savable, its owner does not render it, or more than
    // kMaxSavedClipboardBytes in all).
    virtual std::optional<ClipboardContents> save_clipboard() = 0;
    // Empties the clipboard and puts these formats on it.
    virtual bool restore_clipboard(const ClipboardContents& contents) = 0;
    // Nothing when the text cannot be read.
    virtual std::optional<std::u16string> read_clipboard_text() = 0;
    virtual std::uint32_t clipboard_sequence() = 0;
    // Whether Alt or Shift is down.
    virtual bool modifiers_held() = 0;
    // Signals the named event when another program created it; nothing otherwise.
    virtual void signal_event(std::string_view name) = 0;
    virtual void send_keys(const std::array<KeyStroke, 4>& keys) = 0;
    virtual std::chrono::steady_clock::time_point now() = 0;
    virtual void sleep_for(std::chrono::milliseconds duration) = 0;
};

// Waits for Alt and Shift to be let go, saves every format of the clipboard, presses Ctrl+C in
// the foreground application, waits for the clipboard to change, reads the text and puts the
// user's clipboard back whole (empty when it was). The copied text, untrimmed; nothing when the
// clipboard holds a picture or files or a format that cannot be saved, when the keys stayed
// down, when nothing was copied in time, or when the copy could not be read.
std::optional<std::u16string> simulated_copy(CopySystem& system);

}  // namespace marlowen
