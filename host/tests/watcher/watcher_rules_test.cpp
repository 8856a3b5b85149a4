/*
 * Checks the pure rules beneath capture: cleaning selected text, converting Latin-1, uniting
 * selection rectangles into an anchor, building boxes for a pointer or a drag, the browser test
 * against a shared table, identities from executable paths, and the selection event's JSON.
 * clean_selection_text trims Unicode White_Space, replaces malformed UTF-8 with U+FFFD, and
 * rejects text that is empty after trimming or longer than 300 code points. The anchor JSON writes
 * numbers that are not finite as null.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/json.hpp"
#include "tests/browser_cases.hpp"
#include "watcher/anchor_rules.hpp"
#include "watcher/app_identity.hpp"
#include "watcher/selection_event.hpp"
#include "watcher/selection_text.hpp"

namespace marlowen {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(SelectionText, TrimsUnicodeWhiteSpaceAndLimitsCodePoints) {
    struct Case {
        std::string in;
        std::optional<std::string> out;
    };
    const std::vector<Case> cases = {
        {"  1730793600 ", "1730793600"},
        {"\t\r\n2024-11-05 16:00:00\n", "2024-11-05 16:00:00"},
        // No-break space, ideographic space, line separator, next line.
        {"\u00A0\u30001730793600\u2028\u0085", "1730793600"},
        // Zero-width space and the BOM are no White_Space: they stay.
        {"\u200B17\uFEFF", "\u200B17\uFEFF"},
        {"", std::nullopt},
        {" \t\u3000 ", std::nullopt},
        {std::string(300, 'a'), std::string(300, 'a')},
        {std::string(301, 'a'), std::nullopt},
        {std::string(350, 'a'), std::nullopt},
        // Counted in code points, not bytes: 300 three-byte characters pass.
        {[] {
             std::string s;
             for (int i = 0; i < 300; ++i) s += "\u6642";
             return s;
         }(),
         [] {
             std::string s;
             for (int i = 0; i < 300; ++i) s += "\u6642";
             return s;
         }()},
        // White space around a long text does not count.
        {"   " + std::string(300, 'b') + "   ", std::string(300, 'b')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clean_selection_text(c.in), c.out) << c.in.substr(0, 40);
    }
}

TEST(SelectionText, MendsMalformedUtf8) {
    // A stray continuation byte, a cut sequence, an encoded surrogate and an overlong slash.
    EXPECT_EQ(clean_selection_text("a\x80z"), "a\uFFFDz");
    EXPECT_EQ(clean_selection_text("17\xE6\x99"), "17\uFFFD");
    // The encoded surrogate gives one replacement per byte, three here, and the overlong slash
    // gives two. A valid four-byte sequence below passes unchanged.
    EXPECT_EQ(clean_selection_text("\xED\xA0\x80x"), "\uFFFD\uFFFD\uFFFDx");
    EXPECT_EQ(clean_selection_text("\xC0\xAF"), "\uFFFD\uFFFD");
    EXPECT_EQ(clean_selection_text("\xF0\x9F\x95\x90 ok"), "\xF0\x9F\x95\x90 ok");
}

TEST(SelectionText, Latin1BecomesUtf8) {
    // Each byte becomes the code point of the same value, so 0xA0 and 0xE9 each turn into two
    // bytes of UTF-8.
    EXPECT_EQ(latin1_to_utf8("5\xA0sept 12:00 \xE9t\xE9"), "5\u00A0sept 12:00 \u00E9t\u00E9");
}

TEST(AnchorRules, UnionOfRectangles) {
    // Two lines of a selection.
    const std::vector<double> two = {100, 500, 80, 18, 20, 518, 40, 18};
    // Left is min(100, 20) = 20 and right is max(180, 60) = 180, so w is 160. Top is 500 and
    // bottom is max(518, 536) = 536, so h is 36.
    const auto a = union_anchor(two);
    ASSERT_TRUE(a);
    EXPECT_DOUBLE_EQ(a->x, 20);
    EXPECT_DOUBLE_EQ(a->y, 500);
    EXPECT_DOUBLE_EQ(a->w, 160);
    EXPECT_DOUBLE_EQ(a->h, 36);
    EXPECT_TRUE(a->physical);

    // Values past the last whole quadruple are ignored.
    const std::vector<double> ragged = {10, 20, 30, 40, 1, 2, 3};
    // Only (10,20,30,40) is whole, so w is 30.
    EXPECT_DOUBLE_EQ(union_anchor(ragged)->w, 30);
    EXPECT_FALSE(union_anchor(std::vector<double>{1, 2, 3}));
    EXPECT_FALSE(union_anchor(std::vector<double>{}));
}

TEST(AnchorRules, NaNGivesWayToNumbers) {
    const std::vector<double> values = {kNaN, 500, 80, 18, 20, kNaN, 40, 18};
    const auto a = union_anchor(values);
    ASSERT_TRUE(a);
    // The second rectangle's NaN top and bottom give way too: top 500, bottom 500 + 18 = 518, so h
    // is 18.
    EXPECT_DOUBLE_EQ(a->x, 20);
    EXPECT_DOUBLE_EQ(a->y, 500);
    EXPECT_DOUBLE_EQ(a->w, 40);  // right 60 (NaN + 80 gave way), left 20
    EXPECT_DOUBLE_EQ(a->h, 18);
    // A lone NaN rectangle stays NaN: the payload writes it as null.
    const auto lone = union_anchor(std::vector<double>{kNaN, 1, 2, 3});
    ASSERT_TRUE(lone);
    EXPECT_TRUE(std::isnan(lone->x));
}

TEST(AnchorRules, CursorAnchorAndDragBox) {
    // The pointer box is 1 wide and 18 high with its bottom at the pointer: 400 - 18 = 382.
    const Anchor c = cursor_anchor(ScreenPoint{640, 400});
    EXPECT_EQ((std::vector<double>{c.x, c.y, c.w, c.h}), (std::vector<double>{640, 382, 1, 18}));
    EXPECT_TRUE(c.physical);
    EXPECT_TRUE(c.known);
    const Anchor none = cursor_anchor(std::nullopt);
    EXPECT_EQ((std::vector<double>{none.x, none.y, none.w, none.h}),
              (std::vector<double>{0, -18, 1, 18}));
    EXPECT_FALSE(none.known) << "no corner stands for an unknown pointer";

    // Along one line: a line-high box ending at the pointer.
    const Rect line = drag_box({300, 200}, {100, 202});
    EXPECT_EQ((std::vector<double>{line.x, line.y, line.w, line.h}),
              (std::vector<double>{100, 184, 200, 18}));
    // Over several lines: the whole span.
    const Rect lines = drag_box({100, 300}, {400, 200});
    // The box runs from x 100 to 400 and from y 200 to 300, whatever order the points come in.
    EXPECT_EQ((std::vector<double>{lines.x, lines.y, lines.w, lines.h}),
              (std::vector<double>{100, 200, 300, 100}));
}

// The rule's cases (shared/browser-cases.json); a member that is no text counts as empty.
TEST(BrowserRule, TheCasesOfTheSharedTable) {
    const auto table = parse_json(kBrowserCases);
    ASSERT_TRUE(table && (*table)["cases"].is_array());
    ASSERT_FALSE((*table)["cases"].empty());
    // A missing app, a missing member and a member that is not a string all become empty strings
    // before is_browser sees them.
    const auto text = [](const Json& app, const char* key) -> std::string {
        if (!app.is_object() || !app.contains(key) || !app.at(key).is_string()) return {};
        return app.at(key).get<std::string>();
    };
    for (const Json& c : (*table)["cases"]) {
        const Json& app = c["app"];
        EXPECT_EQ(is_browser(AppIdentity{text(app, "name"), text(app, "id")}), c["browser"])
            << app.dump();
    }
}

TEST(AppIdentity, FileNameOfTheExecutable) {
    // Name and id are both the part after the last separator given; a path with no separator is
    // its own name.
    EXPECT_EQ(
        identity_from_executable(R"(C:\Program Files\Google\Chrome\Application\chrome.exe)", '\\'),
        (AppIdentity{"chrome.exe", "chrome.exe"}));
    EXPECT_EQ(identity_from_executable("/usr/bin/xterm", '/'), (AppIdentity{"xterm", "xterm"}));
    EXPECT_EQ(identity_from_executable("xterm", '/'), (AppIdentity{"xterm", "xterm"}));
}

TEST(SelectionEventPayload, MembersInTheirOwnOrder) {
    const SelectionEvent event{"1730793600", Anchor{20, 500, 160, 36.5, true}, false, true,
                               AppIdentity{"xterm", "xterm"}};
    // Whole numbers are written with .0. The known member appears only when false, as the
    // unknown-pointer anchor below shows.
    EXPECT_EQ(to_compact_json(selection_event_json(event)),
              R"({"text":"1730793600","anchor":{"x":20.0,"y":500.0,"w":160.0,"h":36.5,)"
              R"("physical":true},"force":false,"alt":true,"app":{"name":"xterm","id":"xterm"}})");
    // Infinity, like NaN, is written as null.
    EXPECT_EQ(to_compact_json(
                  anchor_json(Anchor{kNaN, 1, std::numeric_limits<double>::infinity(), 2, true})),
              R"({"x":null,"y":1.0,"w":null,"h":2.0,"physical":true})");
    EXPECT_EQ(to_compact_json(anchor_json(cursor_anchor(std::nullopt))),
              R"({"x":0.0,"y":-18.0,"w":1.0,"h":18.0,"physical":true,"known":false})");
}

}  // namespace
}  // namespace marlowen
