#include "watcher/windows_simulated_copy.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace marlowen {
namespace {

using namespace std::chrono_literals;

// A clipboard and keyboard whose foreground application answers Ctrl+C after `answer_after`
// (never when unset) by putting `copy` on the clipboard. Time moves only when the copy sleeps.
// Every call is logged in order.
class FakeCopySystem final : public CopySystem {
  public:
    std::vector<std::uint32_t> formats{};
    std::optional<std::u16string> text{};
    bool text_readable = true;
    std::optional<std::chrono::milliseconds> answer_after{};
    std::u16string copy = u"1730793600";
    bool copy_readable = true;

    std::vector<std::string> log{};
    std::vector<std::chrono::milliseconds> sleeps{};

    bool clipboard_has(std::uint32_t format) override {
        log.push_back("has " + std::to_string(format));
        return std::ranges::find(formats, format) != formats.end();
    }
    std::optional<std::u16string> read_clipboard_text() override {
        log.push_back("read");
        if (m_copied ? !copy_readable : !text_readable) return std::nullopt;
        return text;
    }
    bool write_clipboard_text(std::u16string_view value) override {
        log.push_back("write");
        text = std::u16string(value);
        formats = {kTextFormat};
        ++m_sequence;
        return true;
    }
    bool clear_clipboard() override {
        log.push_back("clear");
        text.reset();
        formats.clear();
        ++m_sequence;
        return true;
    }
    std::uint32_t clipboard_sequence() override {
        if (m_keys_at && answer_after && !m_copied && m_now - *m_keys_at >= *answer_after) {
            m_copied = true;
            text = copy;
            formats = {kTextFormat};
            ++m_sequence;
        }
        log.push_back("sequence");
        return m_sequence;
    }
    void signal_event(std::string_view name) override { log.push_back(std::string(name)); }
    void send_keys(const std::array<KeyStroke, 4>& keys) override {
        log.push_back("keys");
        sent = std::vector(keys.begin(), keys.end());
        m_keys_at = m_now;
    }
    std::chrono::steady_clock::time_point now() override { return m_now; }
    void sleep_for(std::chrono::milliseconds duration) override {
        sleeps.push_back(duration);
        m_now += duration;
    }

    std::vector<KeyStroke> sent{};

    // The log without the polling, to read the order of the operations.
    std::vector<std::string> steps() const {
        std::vector<std::string> out;
        for (const auto& entry : log) {
            if (entry == "sequence" && !out.empty() && out.back() == "sequence") continue;
            out.push_back(entry);
        }
        return out;
    }

  private:
    std::chrono::steady_clock::time_point m_now{std::chrono::seconds(1000)};
    std::optional<std::chrono::steady_clock::time_point> m_keys_at{};
    std::uint32_t m_sequence = 7;
    bool m_copied = false;
};

const std::string kBorrow(kBorrowEvent);
const std::string kBorrowEnd(kBorrowEndEvent);
const std::vector<std::string> kFormatChecks = {"has 2", "has 8", "has 15", "has 17", "has 13"};

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(SimulatedCopy, SavesSignalsCopiesReadsRestoresInThatOrder) {
    FakeCopySystem system;
    system.formats = {kTextFormat};
    system.text = u"hello";
    system.answer_after = 40ms;

    EXPECT_EQ(simulated_copy(system), u"1730793600");
    EXPECT_EQ(system.text, u"hello");
    EXPECT_EQ(system.steps(), joined(kFormatChecks, {"read", kBorrow, "sequence", "keys",
                                                     "sequence", "read", "write", kBorrowEnd}));
    EXPECT_EQ(system.sent,
              (std::vector<KeyStroke>{{0x11, false}, {0x43, false}, {0x43, true}, {0x11, true}}));
    // Polled every 15 ms until the change showed.
    EXPECT_EQ(system.sleeps, (std::vector<std::chrono::milliseconds>(3, 15ms)));
}

TEST(SimulatedCopy, AnEmptyClipboardIsEmptiedAgain) {
    FakeCopySystem system;
    system.answer_after = 0ms;
    EXPECT_EQ(simulated_copy(system), u"1730793600");
    EXPECT_FALSE(system.text);
    EXPECT_TRUE(system.formats.empty());
    // No text format: nothing is read before the copy.
    EXPECT_EQ(system.steps(), joined(kFormatChecks, {kBorrow, "sequence", "keys", "sequence",
                                                     "read", "clear", kBorrowEnd}));
}

TEST(SimulatedCopy, UnreadableSavedTextCountsAsNoneAndIsCleared) {
    FakeCopySystem system;
    system.formats = {kTextFormat};
    system.text = u"hello";
    system.text_readable = false;
    system.answer_after = 20ms;
    EXPECT_EQ(simulated_copy(system), u"1730793600");
    EXPECT_FALSE(system.text);
    EXPECT_EQ(system.steps().back(), kBorrowEnd);
}

TEST(SimulatedCopy, KeepsTheUsersTextExactlyEvenWhenItIsNoValidUnicode) {
    FakeCopySystem system;
    const std::u16string odd = {u'a', char16_t(0xD800), u'b'};
    system.formats = {kTextFormat};
    system.text = odd;
    system.answer_after = 0ms;
    ASSERT_TRUE(simulated_copy(system));
    EXPECT_EQ(system.text, odd);
}

TEST(SimulatedCopy, APictureOrFilesStopItBeforeAnythingIsTouched) {
    for (const std::uint32_t format : kUnsafeFormats) {
        FakeCopySystem system;
        system.formats = {kTextFormat, format};
        system.text = u"hello";
        system.answer_after = 0ms;
        EXPECT_FALSE(simulated_copy(system)) << format;
        EXPECT_TRUE(system.sent.empty()) << format;
        EXPECT_EQ(system.text, u"hello");
        for (const auto& entry : system.log) EXPECT_TRUE(entry.starts_with("has ")) << entry;
    }
}

TEST(SimulatedCopy, WaitsFourHundredMillisecondsThenGivesUpLeavingTheClipboardAlone) {
    FakeCopySystem system;
    system.formats = {kTextFormat};
    system.text = u"hello";

    EXPECT_FALSE(simulated_copy(system));
    std::chrono::milliseconds waited{};
    for (const auto sleep : system.sleeps) waited += sleep;
    // Polls until the deadline is reached: 27 sleeps of 15 ms are the first to cover 400 ms.
    EXPECT_EQ(waited, 405ms);
    EXPECT_EQ(system.text, u"hello");
    EXPECT_EQ(system.steps(),
              joined(kFormatChecks, {"read", kBorrow, "sequence", "keys", "sequence", kBorrowEnd}));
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
    system.formats = {kTextFormat};
    system.text = u"hello";
    system.answer_after = 0ms;
    system.copy_readable = false;
    EXPECT_FALSE(simulated_copy(system));
    EXPECT_EQ(system.text, u"hello");
    EXPECT_EQ(system.steps().back(), kBorrowEnd);
}

}  // namespace
}  // namespace marlowen
