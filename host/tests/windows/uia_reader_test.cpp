// The UI Automation read against stand-in automation objects: the system's own UI Automation
// cannot run here, but the order of the calls, what each failure does, the text limit, the
// rectangles' array and the release of every object can.

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "windows/uia_fakes.hpp"

namespace marlowen::testing {
namespace {

TEST(UiaSelectionReader, ReadsTheFirstRangesTextAndRectanglesAndReleasesEverything) {
    UiaOffer offer;
    offer.ranges = 2;
    offer.rectangles = std::vector<double>{100, 500, 80, 18, 100, 518, 50, 18};
    UiaDesktop desktop(offer);
    const auto selected = desktop.read();
    ASSERT_TRUE(selected);
    // Trimming is the capture's business; the reader hands over what the element gave.
    EXPECT_EQ(selected->text, "  1730793600 ");
    EXPECT_EQ(selected->rectangles, (std::vector<double>{100, 500, 80, 18, 100, 518, 50, 18}));
    EXPECT_EQ(desktop.seen.range_index, 0);
    // One unit more than the longest accepted selection, so that a longer one shows.
    EXPECT_EQ(desktop.seen.max_length, 301);
    desktop.expect_all_released();
}

TEST(UiaSelectionReader, EachMissingStepEndsTheReadWithNothingAndReleasesWhatItGot) {
    struct Case {
        const char* name;
        UiaOffer offer;
    };
    std::vector<Case> cases(6);
    cases[0] = {"focus fails", {}};
    cases[0].offer.focused_result = E_FAIL;
    cases[1] = {"nothing focused", {}};
    cases[1].offer.element = false;
    cases[2] = {"no text pattern", {}};
    cases[2].offer.pattern = false;
    cases[3] = {"no selected range", {}};
    cases[3].offer.ranges = 0;
    cases[4] = {"negative length", {}};
    cases[4].offer.ranges = -1;
    cases[5] = {"text fails", {}};
    cases[5].offer.text_result = E_FAIL;
    for (const Case& c : cases) {
        UiaDesktop desktop(c.offer);
        EXPECT_EQ(desktop.read(), std::nullopt) << c.name;
        desktop.expect_all_released();
    }
}

TEST(UiaSelectionReader, RectanglesThatCannotBeReadAreNone) {
    struct Case {
        const char* name;
        std::optional<std::vector<double>> rectangles;
        VARTYPE type;
        std::vector<double> expected;
    };
    const std::vector<Case> cases = {
        {"call fails", std::nullopt, VT_R8, {}},
        {"empty array", std::vector<double>{}, VT_R8, {}},
        {"not doubles", std::vector<double>{1, 2, 3, 4}, VT_I4, {}},
        // A partial quadruple is handed on; the union ignores it.
        {"seven values", std::vector<double>{1, 2, 3, 4, 5, 6, 7}, VT_R8, {1, 2, 3, 4, 5, 6, 7}},
    };
    // Counted from both bounds: four values from index 1 are four, not five.
    {
        UiaOffer offer;
        offer.rectangles = std::vector<double>{1, 2, 3, 4};
        offer.rectangle_lower_bound = 1;
        UiaDesktop desktop(offer);
        const auto selected = desktop.read();
        ASSERT_TRUE(selected);
        EXPECT_EQ(selected->rectangles, (std::vector<double>{1, 2, 3, 4}));
    }
    for (const Case& c : cases) {
        UiaOffer offer;
        offer.rectangles = c.rectangles;
        offer.rectangle_type = c.type;
        UiaDesktop desktop(offer);
        const auto selected = desktop.read();
        ASSERT_TRUE(selected) << c.name;
        EXPECT_EQ(selected->rectangles, c.expected) << c.name;
        desktop.expect_all_released();
    }
}

TEST(UiaSelectionReader, ARefusedTextAsksForNoRectangles) {
    for (const std::wstring& text : {std::wstring(L" \t "), std::wstring()}) {
        UiaOffer offer;
        offer.text = text;
        UiaDesktop desktop(offer);
        const auto selected = desktop.read();
        ASSERT_TRUE(selected);
        EXPECT_TRUE(selected->rectangles.empty());
        EXPECT_EQ(desktop.seen.rectangle_calls, 0);
    }
}

// 301 units come back for any longer selection: the read is cut, and what remains after trimming
// says nothing of what was cut off.
TEST(UiaSelectionReader, AReadThatFillsTheLimitCountsAsTooLong) {
    struct Case {
        const char* name;
        std::wstring text;
        bool read;
    };
    const std::vector<Case> cases = {
        {"a number, then blanks past the limit", L"1730793600" + std::wstring(300, L' ') + L"x",
         false},
        {"301 letters", std::wstring(301, L'a'), false},
        {"300 letters", std::wstring(300, L'a'), true},
    };
    for (const Case& c : cases) {
        UiaOffer offer;
        offer.text = c.text;
        UiaDesktop desktop(offer);
        EXPECT_EQ(desktop.read().has_value(), c.read) << c.name;
        EXPECT_EQ(desktop.seen.max_length, 301) << c.name;
        desktop.expect_all_released();
    }
}

// The newer automation object, where the system has it, runs with the reader's time-outs; the
// older one stands in where it does not.
TEST(UiaSelectionReader, TheNewerAutomationIsMadeWithTheReadersTimeouts) {
    UiaOffer offer;
    UiaDesktop desktop(offer);
    FakeAutomation2 newer(offer, desktop.element);
    std::vector<std::string> asked;
    const auto make = [&](bool have_newer) {
        return [&, have_newer](REFCLSID object_class, REFIID iid, void** out) -> HRESULT {
            *out = nullptr;
            if (IsEqualCLSID(object_class, uia::kClsidCuiAutomation8)) {
                asked.push_back("CUIAutomation8");
                if (!have_newer || !IsEqualIID(iid, uia::kIidAutomation2)) {
                    return REGDB_E_CLASSNOTREG;
                }
                newer.AddRef();
                *out = static_cast<uia::IUIAutomation2*>(&newer);
                return S_OK;
            }
            asked.push_back("CUIAutomation");
            desktop.automation.AddRef();
            *out = static_cast<uia::IUIAutomation*>(&desktop.automation);
            return S_OK;
        };
    };
    {
        const auto reader = UiaSelectionReader::create(make(true));
        ASSERT_TRUE(reader);
        EXPECT_EQ(asked, (std::vector<std::string>{"CUIAutomation8"}));
        EXPECT_EQ(newer.connection_timeout, UiaSelectionReader::kConnectionTimeoutMs);
        EXPECT_EQ(newer.transaction_timeout, UiaSelectionReader::kTransactionTimeoutMs);
        EXPECT_EQ(reader->timeouts(), std::make_optional(std::pair<unsigned long, unsigned long>{
                                          UiaSelectionReader::kConnectionTimeoutMs,
                                          UiaSelectionReader::kTransactionTimeoutMs}));
        EXPECT_TRUE(reader->read());
    }
    EXPECT_EQ(newer.count(), 1u);
    asked.clear();
    {
        const auto reader = UiaSelectionReader::create(make(false));
        ASSERT_TRUE(reader);
        EXPECT_EQ(asked, (std::vector<std::string>{"CUIAutomation8", "CUIAutomation"}));
        EXPECT_FALSE(reader->timeouts());
        EXPECT_TRUE(reader->read());
    }
    desktop.expect_all_released();
}

TEST(UiaSelectionReader, AnUnpairedSurrogateBecomesTheReplacementCharacter) {
    UiaOffer offer;
    offer.text = std::wstring{L'1', wchar_t(0xD800), L'7', wchar_t(0xD83D), wchar_t(0xDE00)};
    UiaDesktop desktop(offer);
    const auto selected = desktop.read();
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->text, "1\uFFFD7\U0001F600");
}

}  // namespace
}  // namespace marlowen::testing
