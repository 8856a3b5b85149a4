/*
 * Tests the Wayland-side helpers that feed capture. CurrentSelection ties settled text to the
 * selection change it belongs to. ForcedRead passes a shortcut's read request to a watch thread
 * and the answer back, both by number. OfferedText picks a text type from what a selection owner
 * announces, and SelectionSettle turns a run of selection changes into one gesture once they stop.
 * choose_desktop_sources maps session facts to feeds, and the remaining functions parse pointer
 * and focus answers from desktop IPC. Numbering keeps an answer to an old selection or read from
 * being taken for a newer one.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "watcher/current_selection.hpp"
#include "watcher/desktop_answers.hpp"
#include "watcher/desktop_sources.hpp"
#include "watcher/forced_read.hpp"
#include "watcher/offered_text.hpp"
#include "watcher/selection_settle.hpp"

namespace marlowen {
namespace {

using namespace std::chrono_literals;
using Time = std::chrono::steady_clock::time_point;
// All times are offsets from the steady clock's zero point.
const Time t0{};

TEST(CurrentSelection, AGestureTakesOnlyTheTextSettledForItsOwnSelectionWhileItIsTheLatest) {
    CurrentSelection selection;
    // changed numbers the new selection. settled_text answers only for that number, only while it
    // is the latest, and only once it has settled with text.
    const auto first = selection.changed();
    EXPECT_EQ(selection.settled_text(first), std::nullopt) << "not settled yet";
    selection.settled(first, "1730793600");
    EXPECT_EQ(selection.settled_text(first), "1730793600");

    // A newer selection began: the first one's text is stale, even once read.
    const auto second = selection.changed();
    EXPECT_FALSE(selection.is_current(first));
    EXPECT_EQ(selection.settled_text(first), std::nullopt);
    EXPECT_EQ(selection.settled_text(second), std::nullopt) << "the old text is not the new one's";

    // A read that was under way for the first answers late: it is not taken for the second.
    selection.settled(first, "late");
    EXPECT_EQ(selection.settled_text(second), std::nullopt);
    // Settling with nullopt makes the selection settled with nothing to read, yet it stays
    // current.
    selection.settled(second, std::nullopt);
    EXPECT_TRUE(selection.is_current(second));
    EXPECT_EQ(selection.settled_text(second), std::nullopt) << "settled with nothing to read";
}

TEST(ForcedRead, ALateAnswerToAnEarlierReadIsNeverTakenForALaterOne) {
    ForcedRead reads;
    // ask returns the read's number, and take hands a pending ask to the reader once.
    const auto first = reads.ask(ReadWhich::Primary);
    ASSERT_TRUE(first);
    const auto taken = reads.take();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->number, *first);
    EXPECT_FALSE(reads.take()) << "an ask is taken once";
    // The owner is slow: the shortcut gives up on the first read and asks again.
    EXPECT_EQ(reads.wait(*first, 0ms).outcome, ForcedRead::Outcome::TimedOut);
    const auto second = reads.ask(ReadWhich::Clipboard);
    ASSERT_TRUE(second);
    EXPECT_NE(*second, *first);
    // The first read ends only now, and the watch thread takes the second ask.
    reads.answer(*first, "the earlier selection");
    const auto next = reads.take();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->number, *second);
    EXPECT_EQ(next->which, ReadWhich::Clipboard);
    const auto early = reads.wait(*second, 0ms);
    EXPECT_EQ(early.outcome, ForcedRead::Outcome::TimedOut);
    EXPECT_EQ(early.text, std::nullopt);

    reads.answer(*second, "1730793600");
    const auto answered = reads.wait(*second, 0ms);
    EXPECT_EQ(answered.outcome, ForcedRead::Outcome::Answered);
    EXPECT_EQ(answered.text, "1730793600");
}

TEST(ForcedRead, AnAskNobodyTookIsWithdrawnWhenItsWaitRunsOut) {
    ForcedRead reads;
    const auto number = reads.ask(ReadWhich::Primary);
    ASSERT_TRUE(number);
    // The wait ran out before any take, so the ask is withdrawn and take finds nothing.
    EXPECT_EQ(reads.wait(*number, 0ms).outcome, ForcedRead::Outcome::TimedOut);
    EXPECT_FALSE(reads.take()) << "no read for an ask nobody waits for";
    // An answer with nothing to read is an answer all the same.
    const auto again = reads.ask(ReadWhich::Primary);
    ASSERT_TRUE(reads.take());
    // An answer of nullopt still gives Answered, which keeps a read that found nothing apart from
    // one that never returned.
    reads.answer(*again, std::nullopt);
    const auto empty = reads.wait(*again, 0ms);
    EXPECT_EQ(empty.outcome, ForcedRead::Outcome::Answered);
    EXPECT_EQ(empty.text, std::nullopt);
}

TEST(ForcedRead, OnceTheConnectionIsLostNoAskWaits) {
    ForcedRead reads;
    const auto waiting = reads.ask(ReadWhich::Primary);
    ASSERT_TRUE(waiting);
    // After lost, every wait ends with Lost, new asks and takes are refused, and later answers do
    // not change that.
    reads.lost();
    // Far longer than any test runs: only the loss can end the wait.
    EXPECT_EQ(reads.wait(*waiting, 24h).outcome, ForcedRead::Outcome::Lost);
    EXPECT_TRUE(reads.is_lost());
    EXPECT_FALSE(reads.ask(ReadWhich::Clipboard));
    EXPECT_FALSE(reads.take());
    reads.answer(*waiting, "too late");
    EXPECT_EQ(reads.wait(*waiting, 0ms).outcome, ForcedRead::Outcome::Lost);
}

TEST(OfferedText, ThePreferredTextTypeWhateverElseTheOwnerAnnounces) {
    struct Case {
        std::vector<std::string> announced;
        const char* best;
    };
    // Announcement order does not matter. text/plain;charset=utf-8 beats UTF8_STRING, which beats
    // text/plain, which beats TEXT and STRING. A type must match whole: charset=utf-8x and
    // charset=UTF-16 are no text, nor are image/png and text/html.
    const std::vector<Case> cases = {
        {{}, nullptr},
        {{"image/png", "text/html", "text/plain;charset=UTF-16"}, nullptr},
        {{"TEXT", "STRING", "text/plain"}, "text/plain"},
        {{"text/plain", "UTF8_STRING", "TARGETS"}, "UTF8_STRING"},
        {{"STRING", "text/plain;charset=utf-8", "UTF8_STRING"}, "text/plain;charset=utf-8"},
        {{"text/plain;charset=utf-8x", "TEXT"}, "TEXT"},
    };
    for (const auto& c : cases) {
        OfferedText offered;
        for (const auto& mime : c.announced) offered.note(mime);
        // any is true exactly when best finds a type.
        EXPECT_EQ(offered.any(), c.best != nullptr);
        if (c.best == nullptr) {
            EXPECT_EQ(offered.best(), nullptr);
        } else {
            ASSERT_NE(offered.best(), nullptr);
            EXPECT_STREQ(offered.best(), c.best);
        }
    }
}

TEST(SelectionSettle, TheSelectionReportedWhileSettingUpIsTheUsersOldOneAndNeverCounts) {
    SelectionSettle settle(120ms);
    // Before watching(), a change gives no deadline and, as the settled call below shows, is never
    // reported.
    EXPECT_FALSE(settle.changed(t0, true));
    settle.watching();
    EXPECT_FALSE(settle.settled(t0 + 10s));
    // The next one does.
    EXPECT_EQ(settle.changed(t0 + 20s, true), t0 + 20s + 120ms);
    EXPECT_TRUE(settle.settled(t0 + 20s + 120ms));
}

TEST(SelectionSettle, WhereNothingIsReportedWhileSettingUpTheFirstChangeCounts) {
    SelectionSettle settle(120ms);
    // Nothing was reported during setup, so the first change after watching() counts.
    settle.watching();
    const auto due = settle.changed(t0, true);
    ASSERT_TRUE(due);
    EXPECT_TRUE(settle.settled(*due));
}

TEST(SelectionSettle, ADragCountsOnceWhenItStopsChanging) {
    SelectionSettle settle(120ms);
    settle.changed(t0, true);  // what was selected before the watch began
    settle.watching();
    std::vector<std::uint64_t> gestures;
    Time now = t0 + 1s;
    // A drag: a new selection every 30 ms for half a second, asked at each deadline it was given.
    std::optional<Time> due;
    // Each change moves the deadline to 120 ms after it. With changes 30 ms apart the previous
    // deadline is never reached, so nothing settles mid-drag. The last change is at 1 s + 15 × 30
    // ms = 1.45 s, so the final due time is 1.57 s.
    for (int i = 0; i < 16; ++i, now += 30ms) {
        if (due && *due <= now) {
            if (auto g = settle.settled(now)) gestures.push_back(*g);
        }
        due = settle.changed(now, true);
    }
    EXPECT_TRUE(gestures.empty());
    // One millisecond early it has not settled; at the due time the gesture's number comes back,
    // once.
    EXPECT_FALSE(settle.settled(*due - 1ms));
    const auto gesture = settle.settled(*due);
    ASSERT_TRUE(gesture);
    EXPECT_FALSE(settle.settled(*due + 1s)) << "a settled selection is reported once";
    // A double-click afterwards sets it once and counts once, as a different selection.
    const auto again = settle.changed(now + 2s, true);
    const auto second = settle.settled(*again);
    ASSERT_TRUE(second);
    EXPECT_NE(*second, *gesture);
}

TEST(SelectionSettle, AClearedSelectionCancelsThePendingOne) {
    SelectionSettle settle(120ms);
    settle.watching();
    // The first change after watching() clears the selection, so nothing is pending until the
    // change at 1 s.
    settle.changed(t0, false);
    const auto due = settle.changed(t0 + 1s, true);
    ASSERT_TRUE(due);
    // A cleared selection returns no deadline and drops the pending one, so nothing is left to
    // settle.
    EXPECT_FALSE(settle.changed(t0 + 1s + 50ms, false));
    EXPECT_FALSE(settle.deadline());
    EXPECT_FALSE(settle.settled(*due + 1s));
}

// An advertised global's interface name and version.
OfferedGlobal global(const char* name, std::uint32_t version) { return {name, version}; }

TEST(DesktopSources, EachDesktopGetsItsSelectionPointerAndFocus) {
    struct Case {
        const char* what;
        SessionFacts facts;
        DesktopSources want;
    };
    // wlr2 offers wlr data control at version 2; both offers wlr version 2 and ext version 1.
    const std::vector<OfferedGlobal> wlr2 = {global("wl_seat", 7), global(kWlrDataControl, 2)};
    const std::vector<OfferedGlobal> both = {global(kWlrDataControl, 2),
                                             global(kExtDataControl, 1)};
    // With the first flag false the session is X11, whatever the desktop's name. Ext data control
    // beats wlr. Wlr version 1, or no data control at all, falls back to XWayland primary.
    // Hyprland's flag (third) outranks Sway's socket (fourth) and the desktop name. Names are
    // split at colons and matched whole in any case. Foreign-toplevel focus is used only where no
    // compositor IPC gives focus.
    const std::vector<Case> cases = {
        {"an X11 session, whatever the desktop's name",
         {"GNOME", false, false, false, {}},
         {SessionKind::X11, SelectionFeed::X11Gestures, PointerFeed::X11, FocusFeed::X11}},
        {"GNOME (Mutter offers no data-control)",
         {"ubuntu:GNOME", true, false, false, {global("wl_seat", 8)}},
         {SessionKind::Gnome, SelectionFeed::XWaylandPrimary, PointerFeed::GnomeExtension,
          FocusFeed::GnomeExtension}},
        {"Plasma 5.27: wlr version 2",
         {"KDE", true, false, false, wlr2},
         {SessionKind::Kde, SelectionFeed::WlrDataControl, PointerFeed::KWinScript,
          FocusFeed::KWinScript}},
        {"Plasma 6 offers both: ext wins",
         {"KDE", true, false, false, both},
         {SessionKind::Kde, SelectionFeed::ExtDataControl, PointerFeed::KWinScript,
          FocusFeed::KWinScript}},
        {"wlr version 1 has no primary selection",
         {"KDE", true, false, false, {global(kWlrDataControl, 1)}},
         {SessionKind::Kde, SelectionFeed::XWaylandPrimary, PointerFeed::KWinScript,
          FocusFeed::KWinScript}},
        {"Sway, told by its socket",
         {"", true, false, true, wlr2},
         {SessionKind::Sway, SelectionFeed::WlrDataControl, PointerFeed::Fallback,
          FocusFeed::Sway}},
        {"Hyprland's signature outranks a desktop name set by hand",
         {"sway", true, true, false, both},
         {SessionKind::Hyprland, SelectionFeed::ExtDataControl, PointerFeed::Hyprland,
          FocusFeed::Hyprland}},
        {"a name is matched whole, in any case, in a list",
         {"X-Generic:kde", true, false, false, {}},
         {SessionKind::Kde, SelectionFeed::XWaylandPrimary, PointerFeed::KWinScript,
          FocusFeed::KWinScript}},
        {"KDEx is not KDE; another wlroots compositor",
         {"KDEx", true, false, false, wlr2},
         {SessionKind::OtherWayland, SelectionFeed::WlrDataControl, PointerFeed::Fallback,
          FocusFeed::Unknown}},
        {"labwc: data control and the taskbar protocol, no IPC",
         {"labwc:wlroots",
          true,
          false,
          false,
          {global(kExtDataControl, 1), global(kWlrForeignToplevel, 3)}},
         {SessionKind::OtherWayland, SelectionFeed::ExtDataControl, PointerFeed::Fallback,
          FocusFeed::ForeignToplevel}},
        {"Sway offers the taskbar protocol too; its socket tells more",
         {"sway", true, false, true, {global(kWlrDataControl, 2), global(kWlrForeignToplevel, 3)}},
         {SessionKind::Sway, SelectionFeed::WlrDataControl, PointerFeed::Fallback,
          FocusFeed::Sway}},
    };
    for (const Case& c : cases) {
        const DesktopSources got = choose_desktop_sources(c.facts);
        EXPECT_EQ(got.session, c.want.session) << c.what;
        EXPECT_EQ(got.selection, c.want.selection) << c.what;
        EXPECT_EQ(got.pointer, c.want.pointer) << c.what;
        EXPECT_EQ(got.focus, c.want.focus) << c.what;
    }
}

TEST(FallbackPointer, RecentXWaylandPointerElseTheFocusedWindowsCorner) {
    const Rect content{642, 25, 636, 773};
    const SeenPointer seen{{300, 200}, t0};
    // A seen pointer is used up to 3 s after it was seen, inclusive. After that, or with none, the
    // point is the content's corner moved 8 right and 26 down: 642 + 8 = 650 and 25 + 26 = 51.
    EXPECT_EQ(fallback_pointer(seen, t0 + 2s, content), (ScreenPoint{300, 200}));
    EXPECT_EQ(fallback_pointer(seen, t0 + 3s, content), (ScreenPoint{300, 200}));
    EXPECT_EQ(fallback_pointer(seen, t0 + 3s + 1ms, content), (ScreenPoint{650, 51}));
    EXPECT_EQ(fallback_pointer(std::nullopt, t0, content), (ScreenPoint{650, 51}));
    // A tiny window keeps the point inside it.
    EXPECT_EQ(fallback_pointer(std::nullopt, t0, Rect{10, 10, 4, 6}), (ScreenPoint{14, 16}));
    EXPECT_FALSE(fallback_pointer(std::nullopt, t0, std::nullopt));
}

// Trimmed from a real answer of Sway 1.7: a tiled xterm and a focused foot beside it.
constexpr const char* kSwayTree = R"({"type":"root","focused":false,"rect":{"x":0,"y":0,
 "width":1280,"height":800},"nodes":[{"type":"output","name":"HEADLESS-1","focused":false,
 "nodes":[{"type":"workspace","name":"1","focused":false,"nodes":[
  {"type":"con","name":"xterm","focused":false,"pid":19874,
   "rect":{"x":0,"y":25,"width":640,"height":775},
   "window_rect":{"x":2,"y":0,"width":636,"height":773},"nodes":[]},
  {"type":"con","name":"foot","focused":true,"pid":20126,
   "rect":{"x":640,"y":25,"width":640,"height":775},
   "window_rect":{"x":2,"y":0,"width":636,"height":773},"nodes":[]}],
  "floating_nodes":[]}]}]})";

TEST(DesktopAnswers, SwayTreesFocusedWindow) {
    const auto foot = sway_focused_window(kSwayTree);
    ASSERT_TRUE(foot);
    // The focused con is foot. Its content adds window_rect to rect: x 640 + 2 = 642, y 25 + 0 =
    // 25, w 636.
    EXPECT_EQ(foot->pid, 20126);
    ASSERT_TRUE(foot->content);
    EXPECT_EQ(foot->content->x, 642);
    EXPECT_EQ(foot->content->y, 25);
    EXPECT_EQ(foot->content->w, 636);

    // A focused floating window is found; a focused workspace (nothing open) is no window.
    const auto floating = sway_focused_window(
        R"({"type":"workspace","focused":false,"nodes":[],"floating_nodes":[{"type":
        "floating_con","focused":true,"pid":7,"rect":{"x":1,"y":2,"width":3,"height":4},
        "window_rect":{"x":0,"y":0,"width":3,"height":4}}]})");
    ASSERT_TRUE(floating);
    EXPECT_EQ(floating->pid, 7);
    // A focused node that is a workspace is no window, and text that is not JSON gives nothing.
    EXPECT_FALSE(sway_focused_window(R"({"type":"workspace","focused":true,"nodes":[]})"));
    EXPECT_FALSE(sway_focused_window("not json"));
}

TEST(DesktopAnswers, HyprlandCursorAndActiveWindow) {
    // y 409.6 rounds to 410. A missing coordinate, or an answer that is not JSON, gives nothing.
    EXPECT_EQ(hyprland_cursor(R"({"x": 812, "y": 409.6})"), (ScreenPoint{812, 410}));
    EXPECT_FALSE(hyprland_cursor(R"({"x": 812})"));
    EXPECT_FALSE(hyprland_cursor("ok"));
    const auto window = hyprland_active_window(
        R"({"address":"0x1","at":[10,40],"size":[800,600],"class":"kitty","pid":4242})");
    ASSERT_TRUE(window);
    EXPECT_EQ(window->pid, 4242);
    ASSERT_TRUE(window->content);
    // at gives the content's top-left and size its width and height, so y is 40 and h is 600.
    EXPECT_EQ(window->content->y, 40);
    EXPECT_EQ(window->content->h, 600);
    // An object without those members gives no window.
    EXPECT_FALSE(hyprland_active_window("{}"));
}

}  // namespace
}  // namespace marlowen
