#include "watcher/windows_simulated_copy.hpp"

namespace marlowen {

bool clipboard_format_savable(std::uint32_t format) {
    switch (format) {
        case 2:     // CF_BITMAP
        case 3:     // CF_METAFILEPICT: a block holding a metafile handle
        case 9:     // CF_PALETTE
        case 14:    // CF_ENHMETAFILE
        case 0x80:  // CF_OWNERDISPLAY
        case 0x82:  // CF_DSPBITMAP
        case 0x83:  // CF_DSPMETAFILEPICT
        case 0x8E:  // CF_DSPENHMETAFILE
            return false;
        default:
            // CF_PRIVATEFIRST to CF_GDIOBJLAST: the owner's handles and the system's objects.
            return format < 0x200 || format > 0x3FF;
    }
}

std::optional<std::u16string> simulated_copy(CopySystem& system) {
    for (const std::uint32_t format : kUnsafeFormats) {
        if (system.clipboard_has(format)) return std::nullopt;
    }
    // The shortcut's keys may still be down: Ctrl+C with them would be another shortcut.
    const auto released_by = system.now() + kModifierWait;
    while (system.modifiers_held()) {
        if (system.now() >= released_by) return std::nullopt;
        system.sleep_for(kCopyPoll);
    }
    // What cannot be put back is not taken away.
    const std::optional<ClipboardContents> saved = system.save_clipboard();
    if (!saved) return std::nullopt;

    system.signal_event(kBorrowEvent);
    const std::uint32_t before = system.clipboard_sequence();
    system.send_keys(kCopyKeys);

    const auto deadline = system.now() + kCopyWait;
    std::uint32_t sequence = system.clipboard_sequence();
    while (sequence == before && system.now() < deadline) {
        system.sleep_for(kCopyPoll);
        sequence = system.clipboard_sequence();
    }
    if (sequence == before) {
        // Nothing was copied: the clipboard is still the user's, untouched.
        system.signal_event(kBorrowEndEvent);
        return std::nullopt;
    }

    std::optional<std::u16string> copied = system.read_clipboard_text();
    // A clipboard that cannot be restored keeps what the copy left in it.
    system.restore_clipboard(*saved);
    system.signal_event(kBorrowEndEvent);
    return copied;
}

}  // namespace marlowen
