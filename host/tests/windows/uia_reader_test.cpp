// The UI Automation read against stand-in automation objects: the system's own UI Automation
// cannot run here, but the order of the calls, what each failure does, the text limit, the
// rectangles' array and the release of every object can. The safe arrays and strings are the
// system's own.

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/windows/uia_client.hpp"
#include "platform/windows/uia_selection_reader.hpp"

namespace marlowen {
namespace {

// What the stand-in focused element offers.
struct Offer {
    HRESULT focused_result = S_OK;
    bool element = true;
    bool pattern = true;
    int ranges = 1;
    HRESULT text_result = S_OK;
    std::wstring text = L"  1730793600 ";
    // Nothing: the call fails.
    std::optional<std::vector<double>> rectangles = std::vector<double>{100, 500, 80, 18};
    VARTYPE rectangle_type = VT_R8;
};

// What the stand-ins saw.
struct Seen {
    int max_length = 0;
    int rectangle_calls = 0;
    int range_index = -1;
};

// Reference counting without deletion: the test owns every object and checks each count.
template <class Interface>
class Counted : public Interface {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_count; }
    ULONG STDMETHODCALLTYPE Release() override { return --m_count; }
    ULONG count() const { return m_count; }

  protected:
    ~Counted() = default;

  private:
    ULONG m_count = 1;
};

template <class T>
HRESULT hand_out(T* object, T** out) {
    object->AddRef();
    *out = object;
    return S_OK;
}

class FakeRange final : public Counted<uia::IUIAutomationTextRange> {
  public:
    FakeRange(const Offer& offer, Seen& seen) : m_offer(offer), m_seen(seen) {}

    HRESULT STDMETHODCALLTYPE Clone(uia::IUIAutomationTextRange**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Compare(uia::IUIAutomationTextRange*, BOOL*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CompareEndpoints(int, uia::IUIAutomationTextRange*, int,
                                               int*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ExpandToEnclosingUnit(int) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FindAttribute(int, VARIANT, BOOL,
                                            uia::IUIAutomationTextRange**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE FindText(BSTR, BOOL, BOOL, uia::IUIAutomationTextRange**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetAttributeValue(int, VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetBoundingRectangles(SAFEARRAY** out) override {
        ++m_seen.rectangle_calls;
        *out = nullptr;
        if (!m_offer.rectangles) return E_FAIL;
        const auto& values = *m_offer.rectangles;
        *out = SafeArrayCreateVector(m_offer.rectangle_type, 0, static_cast<ULONG>(values.size()));
        for (LONG i = 0; i < static_cast<LONG>(values.size()); ++i) {
            if (m_offer.rectangle_type == VT_R8) {
                double value = values[static_cast<std::size_t>(i)];
                SafeArrayPutElement(*out, &i, &value);
            } else {
                LONG value = static_cast<LONG>(values[static_cast<std::size_t>(i)]);
                SafeArrayPutElement(*out, &i, &value);
            }
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetEnclosingElement(uia::IUIAutomationElement**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetText(int max_length, BSTR* out) override {
        m_seen.max_length = max_length;
        *out = nullptr;
        if (FAILED(m_offer.text_result)) return m_offer.text_result;
        const std::size_t length =
            std::min(m_offer.text.size(), static_cast<std::size_t>(max_length));
        *out = SysAllocStringLen(m_offer.text.data(), static_cast<UINT>(length));
        return S_OK;
    }

  private:
    const Offer& m_offer;
    Seen& m_seen;
};

class FakeRangeArray final : public Counted<uia::IUIAutomationTextRangeArray> {
  public:
    FakeRangeArray(const Offer& offer, Seen& seen, FakeRange& range)
        : m_offer(offer), m_seen(seen), m_range(range) {}
    HRESULT STDMETHODCALLTYPE get_Length(int* length) override {
        *length = m_offer.ranges;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetElement(int index, uia::IUIAutomationTextRange** out) override {
        m_seen.range_index = index;
        if (index < 0 || index >= m_offer.ranges) return E_INVALIDARG;
        return hand_out<uia::IUIAutomationTextRange>(&m_range, out);
    }

  private:
    const Offer& m_offer;
    Seen& m_seen;
    FakeRange& m_range;
};

class FakePattern final : public Counted<uia::IUIAutomationTextPattern> {
  public:
    explicit FakePattern(FakeRangeArray& ranges) : m_ranges(ranges) {}
    HRESULT STDMETHODCALLTYPE RangeFromPoint(POINT, uia::IUIAutomationTextRange**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE RangeFromChild(uia::IUIAutomationElement*,
                                             uia::IUIAutomationTextRange**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetSelection(uia::IUIAutomationTextRangeArray** out) override {
        return hand_out<uia::IUIAutomationTextRangeArray>(&m_ranges, out);
    }

  private:
    FakeRangeArray& m_ranges;
};

class FakeElement final : public Counted<uia::IUIAutomationElement> {
  public:
    FakeElement(const Offer& offer, FakePattern& pattern) : m_offer(offer), m_pattern(pattern) {}
    HRESULT STDMETHODCALLTYPE SetFocus() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FindFirst(int, IUnknown*, uia::IUIAutomationElement**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE FindAll(int, IUnknown*, IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FindFirstBuildCache(int, IUnknown*, IUnknown*,
                                                  uia::IUIAutomationElement**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE FindAllBuildCache(int, IUnknown*, IUnknown*, IUnknown**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE BuildUpdatedCache(IUnknown*, uia::IUIAutomationElement**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetCurrentPropertyValue(int, VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCurrentPropertyValueEx(int, BOOL, VARIANT*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetCachedPropertyValue(int, VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCachedPropertyValueEx(int, BOOL, VARIANT*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetCurrentPatternAs(int pattern, REFIID iid, void** out) override {
        *out = nullptr;
        if (pattern != uia::kTextPatternId || !IsEqualIID(iid, uia::kIidTextPattern)) {
            return E_INVALIDARG;
        }
        // An element without the pattern answers success with no object.
        if (!m_offer.pattern) return S_OK;
        m_pattern.AddRef();
        *out = static_cast<uia::IUIAutomationTextPattern*>(&m_pattern);
        return S_OK;
    }

  private:
    const Offer& m_offer;
    FakePattern& m_pattern;
};

class FakeAutomation final : public Counted<uia::IUIAutomation> {
  public:
    FakeAutomation(const Offer& offer, FakeElement& element) : m_offer(offer), m_element(element) {}
    HRESULT STDMETHODCALLTYPE CompareElements(uia::IUIAutomationElement*,
                                              uia::IUIAutomationElement*, BOOL*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CompareRuntimeIds(SAFEARRAY*, SAFEARRAY*, BOOL*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetRootElement(uia::IUIAutomationElement**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ElementFromHandle(void*, uia::IUIAutomationElement**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ElementFromPoint(POINT, uia::IUIAutomationElement**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetFocusedElement(uia::IUIAutomationElement** out) override {
        *out = nullptr;
        if (FAILED(m_offer.focused_result)) return m_offer.focused_result;
        if (!m_offer.element) return S_OK;
        return hand_out<uia::IUIAutomationElement>(&m_element, out);
    }

  private:
    const Offer& m_offer;
    FakeElement& m_element;
};

// One desktop of stand-ins, wired together.
struct Desktop {
    explicit Desktop(Offer o) : offer(std::move(o)) {}
    Offer offer;
    Seen seen;
    FakeRange range{offer, seen};
    FakeRangeArray ranges{offer, seen, range};
    FakePattern pattern{ranges};
    FakeElement element{offer, pattern};
    FakeAutomation automation{offer, element};

    std::optional<SelectedText> read() {
        automation.AddRef();  // the reader takes over this reference
        UiaSelectionReader reader(&automation);
        return reader.read();
    }
    // Every object the read obtained went back.
    void expect_all_released() const {
        EXPECT_EQ(automation.count(), 1u);
        EXPECT_EQ(element.count(), 1u);
        EXPECT_EQ(pattern.count(), 1u);
        EXPECT_EQ(ranges.count(), 1u);
        EXPECT_EQ(range.count(), 1u);
    }
};

TEST(UiaSelectionReader, ReadsTheFirstRangesTextAndRectanglesAndReleasesEverything) {
    Offer offer;
    offer.ranges = 2;
    offer.rectangles = std::vector<double>{100, 500, 80, 18, 100, 518, 50, 18};
    Desktop desktop(offer);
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
        Offer offer;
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
        Desktop desktop(c.offer);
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
    for (const Case& c : cases) {
        Offer offer;
        offer.rectangles = c.rectangles;
        offer.rectangle_type = c.type;
        Desktop desktop(offer);
        const auto selected = desktop.read();
        ASSERT_TRUE(selected) << c.name;
        EXPECT_EQ(selected->rectangles, c.expected) << c.name;
        desktop.expect_all_released();
    }
}

TEST(UiaSelectionReader, ARefusedTextAsksForNoRectangles) {
    for (const std::wstring& text :
         {std::wstring(L" \t "), std::wstring(), std::wstring(400, L'a')}) {
        Offer offer;
        offer.text = text;
        Desktop desktop(offer);
        const auto selected = desktop.read();
        ASSERT_TRUE(selected);
        EXPECT_TRUE(selected->rectangles.empty());
        EXPECT_EQ(desktop.seen.rectangle_calls, 0);
    }
}

TEST(UiaSelectionReader, AnUnpairedSurrogateBecomesTheReplacementCharacter) {
    Offer offer;
    offer.text = std::wstring{L'1', wchar_t(0xD800), L'7', wchar_t(0xD83D), wchar_t(0xDE00)};
    Desktop desktop(offer);
    const auto selected = desktop.read();
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->text, "1\uFFFD7\U0001F600");
}

}  // namespace
}  // namespace marlowen
