#include "watcher/windows_simulated_copy.hpp"

namespace marlowen {

std::optional<std::u16string> simulated_copy(CopySystem& system) {
    for (const std::uint32_t format : kUnsafeFormats) {
        if (system.clipboard_has(format)) return std::nullopt;
    }
    std::optional<std::u16string> saved;
    if (system.clipboard_has(kTextFormat)) saved = system.read_clipboard_text();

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
    if (saved) {
        system.write_clipboard_text(*saved);
    } else {
        system.clear_clipboard();
    }
    system.signal_event(kBorrowEndEvent);
    return copied;
}

}  // namespace marlowen
