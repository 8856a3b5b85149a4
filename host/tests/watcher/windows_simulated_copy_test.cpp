/*
 * Drives simulated_copy against FakeCopySystem, a scripted clipboard, keyboard and clock, and
 * checks what it returns, the order of operations it leaves in the fake's log, the keys it sends,
 * how long it sleeps and that the user's clipboard ends up exactly as it was. The fake's clock
 * moves only in sleep_for, so every wait and deadline is counted in whole polls. A simulated
 * answer to the keys appears only when clipboard_sequence is polled after send_keys.
 * users_clipboard supplies data that must survive byte for byte, and steps() folds repeated
 * polling so the order can be compared.
 */
#include "watcher/windows_simulated_copy.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace marlowen {
namespace {

using namespace std::chrono_literals;

// The bytes of UTF-16 text as the clipboard holds it (little-endian units, with a terminator).
std::vector<std::uint8_t> text_bytes(std::u16string_view text) {
    // Each UTF-16 unit becomes two bytes, low byte first, so u"hi" gives 'h', 0, 'i', 0 before the
    // terminator.
    std::vector<std::uint8_t> bytes;
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    // The two zero bytes are the terminating zero unit; the fake's reader stops at it.
    bytes.insert(bytes.end(), {0, 0});
    return bytes;
}

// A registered format, as an HTML clip and a program's private data would be numbered.
constexpr std::uint32_t kHtmlFormat = 0xC0F1;
constexpr std::uint32_t kPrivateFormat = 0xC2A7;

// A clipboard and keyboard whose foreground application answers Ctrl+C after `answer_after`
// (never when unset) by putting `copy` on the clipboard, and whose user lets go of Alt and Shift
// after `modifiers_for`. Time moves only when the copy sleeps. Every call is logged in order.
class FakeCopySystem final : public CopySystem {
  public:
    ClipboardContents clipboard{};
    // Formats whose owner fails to render them.
    std::vector<std::uint32_t> unrenderable{};
    // Time counts from send_keys, not from the start, so 40ms means the copy shows at the first
    // poll 40 ms or more after the keys.
    std::optional<std::chrono::milliseconds> answer_after{};
    std::u16string copy = u"1730793600";
    bool copy_readable = true;
    std::chrono::milliseconds modifiers_for{0};

    std::vector<std::string> log{};
    // Each sleep is recorded, so tests can count polls and add up the total wait.
    std::vector<std::chrono::milliseconds> sleeps{};
    // Only the latest batch is kept; it stays empty when no keys were sent.
    std::vector<KeyStroke> sent{};

    bool clipboard_has(std::uint32_t format) override {
        log.push_back("has " + std::to_string(format));
        return std::ranges::any_of(clipboard, [&](const auto& f) { return f.format == format; });
    }
    std::optional<ClipboardContents> save_clipboard() override {
        log.push_back("save");
        for (const auto& f : clipboard) {
            // One format that cannot be saved refuses the whole clipboard, so the copy must stop
            // before borrowing it.
            if (!clipboard_format_savable(f.format)) return std::nullopt;
            if (std::ranges::find(unrenderable, f.format) != unrenderable.end()) {
                return std::nullopt;
            }
        }
        return clipboard;
    }
    bool restore_clipboard(const ClipboardContents& contents) override {
        log.push_back("restore");
        // A restore counts as a clipboard change and bumps the sequence like any other write.
        clipboard = contents;
        ++m_sequence;
        return true;
    }
    std::optional<std::u16string> read_clipboard_text() override {
        log.push_back("read");
        // Only the copied text is unreadable; before the copy arrives the user's own text still
        // reads.
        if (m_copied && !copy_readable) return std::nullopt;
        for (const auto& f : clipboard) {
            if (f.format != kTextFormat) continue;
            std::u16string text;
            // The i + 1 bound ignores a trailing odd byte; decoding also stops at the first zero
            // unit.
            for (std::size_t i = 0; i + 1 < f.bytes.size(); i += 2) {
                const auto unit = static_cast<char16_t>(f.bytes[i] | (f.bytes[i + 1] << 8));
                if (unit == 0) break;
                text.push_back(unit);
            }
            return text;
        }
        return std::nullopt;
    }
    std::uint32_t clipboard_sequence() override {
        // The answer needs keys sent, an answer time set and enough fake time since the keys; it
        // fires once and replaces every format with the copied text only, which is why the user's
        // other formats must come back from the save.
        if (m_keys_at && answer_after && !m_copied && m_now - *m_keys_at >= *answer_after) {
            m_copied = true;
            clipboard = {{kTextFormat, text_bytes(copy)}};
            ++m_sequence;
        }
        log.push_back("sequence");
        return m_sequence;
    }
    bool modifiers_held() override {
        log.push_back("modifiers");
        // Modifiers count from the start of the fake, not from any call, so 300ms means the checks
        // at 0 through 285 ms report them held.
        return m_now - m_start < modifiers_for;
    }
    void signal_event(std::string_view name) override { log.push_back(std::string(name)); }
    void send_keys(const std::array<KeyStroke, 4>& keys) override {
        log.push_back("keys");
        sent = std::vector(keys.begin(), keys.end());
        // The moment of the keys is what answer_after is measured from.
        m_keys_at = m_now;
    }
    std::chrono::steady_clock::time_point now() override { return m_now; }
    void sleep_for(std::chrono::milliseconds duration) override {
        sleeps.push_back(duration);
        m_now += duration;
    }

    // The log without the polling, to read the order of the operations.
    std::vector<std::string> steps() const {
        std::vector<std::string> out;
        for (const auto& entry : log) {
            // Only consecutive repeats fold, so "sequence", "sequence", "keys", "sequence" reads
            // as "sequence", "keys", "sequence".
            if ((entry == "sequence" || entry == "modifiers") && !out.empty() &&
                out.back() == entry) {
                continue;
            }
            out.push_back(entry);
        }
        return out;
    }

  private:
    std::chrono::steady_clock::time_point m_start{std::chrono::seconds(1000)};
    std::chrono::steady_clock::time_point m_now{m_start};
    std::optional<std::chrono::steady_clock::time_point> m_keys_at{};
    // The copy detects a change only by comparing sequences, so the starting value only matters as
    // a value to differ from.
    std::uint32_t m_sequence = 7;
    bool m_copied = false;
};

const std::string kBorrow(kBorrowEvent);
const std::string kBorrowEnd(kBorrowEndEvent);
// Every run begins with these four format checks, the modifier wait and the save, in this order,
// before the clipboard is borrowed.
const std::vector<std::string> kFormatChecks = {"has 2",  "has 8",     "has 15",
                                                "has 17", "modifiers", "save"};

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Text (an unpaired surrogate in it too), an HTML clip and a program's own format.
ClipboardContents users_clipboard() {
    // The unpaired surrogate is invalid UTF-16, so the clipboard comes back equal only if it is
    // saved and restored as raw bytes, never through text.
    const std::u16string odd = {u'h', u'i', char16_t(0xD800), u'!'};
    return {{kTextFormat, text_bytes(odd)},
            {kHtmlFormat, {'<', 'b', '>', 'h', 'i', '<', '/', 'b', '>'}},
            {kPrivateFormat, {0, 1, 2, 0xFF}}};
}

TEST(SimulatedCopy, SavesSignalsCopiesReadsRestoresEveryFormatInThatOrder) {
    FakeCopySystem system;
    system.clipboard = users_clipboard();
    system.answer_after = 40ms;

    EXPECT_EQ(simulated_copy(system), u"1730793600");
    EXPECT_EQ(system.clipboard, users_clipboard());
    // The text is read after the second sequence poll shows the change, and the restore comes
    // before the end of the borrow.
    EXPECT_EQ(system.steps(), joined(kFormatChecks, {kBorrow, "sequence", "keys", "sequence",
                                                     "read", "restore", kBorrowEnd}));
    // The first code goes down before the second and comes up after it; the flag is set only on
    // the two later strokes.
    EXPECT_EQ(system.sent,
              (std::vector<KeyStroke>{{0x11, false}, {0x43, false}, {0x43, true}, {0x11, true}}));
    // Polled every 15 ms until the change showed.
    EXPECT_EQ(system.sleeps, (std::vector<std::chrono::milliseconds>(3, 15ms)));
}

TEST(SimulatedCopy, AnEmptyClipboardIsEmptiedAgain) {
    FakeCopySystem system;
    // The saved contents are empty, so the restore writes an empty clipboard over the copied text.
    system.answer_after = 0ms;
    EXPECT_EQ(simulated_copy(system), u"1730793600");
    EXPECT_TRUE(system.clipboard.empty());
}

// What could not be put back is never taken away: no key is sent and the clipboard is not
// borrowed.
TEST(SimulatedCopy, APictureFilesOrAFormatThatCannotBeSavedStopItBeforeAnyKey) {
    struct Case {
        std::string what;
        std::uint32_t format;
        bool unrenderable;
    };
    std::vector<Case> cases;
    for (const std::uint32_t format : kUnsafeFormats) {
        cases.push_back({"picture or files " + std::to_string(format), format, false});
    }
    cases.push_back({"an enhanced metafile", 14, false});
    cases.push_back({"a palette", 9, false});
    cases.push_back({"the owner's own display", 0x80, false});
    cases.push_back({"a private handle", 0x2A0, false});
    cases.push_back({"a format its owner does not render", kPrivateFormat, true});
    // Each case starts from a fresh fake and the user's clipboard, with the offending format added
    // as one byte or marked unrenderable.
    for (const Case& c : cases) {
        FakeCopySystem system;
        system.clipboard = users_clipboard();
        if (!c.unrenderable) system.clipboard.push_back({c.format, {1}});
        if (c.unrenderable) system.unrenderable = {c.format};
        const ClipboardContents before = system.clipboard;
        system.answer_after = 0ms;
        EXPECT_FALSE(simulated_copy(system)) << c.what;
        EXPECT_TRUE(system.sent.empty()) << c.what;
        EXPECT_EQ(system.clipboard, before) << c.what;
        // The borrow event is never signalled, so nothing outside is told the clipboard was taken.
        EXPECT_EQ(std::ranges::count(system.log, kBorrow), 0) << c.what;
    }
    EXPECT_TRUE(clipboard_format_savable(kTextFormat));
    EXPECT_TRUE(clipboard_format_savable(kHtmlFormat));
    EXPECT_TRUE(clipboard_format_savable(8));  // a DIB is a block of memory
}

TEST(SimulatedCopy, WaitsForAltAndShiftToBeLetGoThenCopies) {
    FakeCopySystem system;
    system.clipboard = users_clipboard();
    system.modifiers_for = 300ms;
    system.answer_after = 0ms;
    EXPECT_EQ(simulated_copy(system), u"1730793600");
    // 20 looks of 15 ms, then the keys.
    EXPECT_EQ(std::ranges::count(system.log, "modifiers"), 21);
    EXPECT_EQ(system.clipboard, users_clipboard());
}

TEST(SimulatedCopy, KeysHeldPastTheWaitStopItUntouched) {
    FakeCopySystem system;
    system.clipboard = users_clipboard();
    system.modifiers_for = 5s;
    system.answer_after = 0ms;
    EXPECT_FALSE(simulated_copy(system));
    EXPECT_TRUE(system.sent.empty());
    // Modifiers are waited for before saving, so giving up on them leaves no save behind.
    EXPECT_EQ(std::ranges::count(system.log, "save"), 0);
    std::chrono::milliseconds waited{};
    for (const auto sleep : system.sleeps) waited += sleep;
    EXPECT_GE(waited, kModifierWait);
    // The wait ends within one poll of its limit, never short of it.
    EXPECT_LT(waited, kModifierWait + kCopyPoll);
}

// With answer_after unset the foreground application never answers.
TEST(SimulatedCopy, WaitsFourHundredMillisecondsThenGivesUpLeavingTheClipboardAlone) {
    FakeCopySystem system;
    system.clipboard = users_clipboard();

    EXPECT_FALSE(simulated_copy(system));
    std::chrono::milliseconds waited{};
    for (const auto sleep : system.sleeps) waited += sleep;
    // Polls until the deadline is reached: 27 sleeps of 15 ms are the first to cover 400 ms.
    EXPECT_EQ(waited, 405ms);
    EXPECT_EQ(system.clipboard, users_clipboard());
    // Without a change there is no read and no restore, but the borrow still ends.
    EXPECT_EQ(system.steps(),
              joined(kFormatChecks, {kBorrow, "sequence", "keys", "sequence", kBorrowEnd}));
}

TEST(SimulatedCopy, AnAnswerJustBeforeTheDeadlineCountsOneAfterItDoesNot) {
    struct Case {
        std::chrono::milliseconds answer;
        bool copied;
    };
    // The last look happens at 405 ms, after the sleep that passed the deadline.
    for (const Case c : {Case{390ms, true}, Case{405ms, true}, Case{420ms, false}}) {
        FakeCopySystem system;
        system.answer_after = c.answer;
        EXPECT_EQ(simulated_copy(system).has_value(), c.copied) << c.answer.count();
    }
}

TEST(SimulatedCopy, AnUnreadableCopyStillRestoresTheClipboard) {
    FakeCopySystem system;
    system.clipboard = users_clipboard();
    system.answer_after = 0ms;
    system.copy_readable = false;
    EXPECT_FALSE(simulated_copy(system));
    EXPECT_EQ(system.clipboard, users_clipboard());
    // Even when reading fails the borrow ends last, after the restore.
    EXPECT_EQ(system.steps().back(), kBorrowEnd);
}

}  // namespace
}  // namespace marlowen
