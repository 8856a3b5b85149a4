#pragma once

// Stand-ins for the UI Automation objects a selection read goes through, with reference
// counts the tests check. The safe arrays and strings they hand out are the system's own.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/windows/uia/uia_client.hpp"
#include "platform/windows/uia/uia_selection_reader.hpp"

namespace marlowen::testing {

// What the stand-in focused element offers.
struct UiaOffer {
    // A failing code here is returned by GetFocusedElement before element is consulted, so it
    // takes precedence over element.
    HRESULT focused_result = S_OK;
    // False makes GetFocusedElement answer S_OK with a null element.
    bool element = true;
    bool pattern = true;
    // Reported as given by get_Length and used as GetElement's upper bound. With -1, get_Length
    // says -1 and GetElement(0) fails with E_INVALIDARG, because 0 >= -1.
    int ranges = 1;
    // A failing code here makes GetText hand back a null string along with that code.
    HRESULT text_result = S_OK;
    // GetText cuts this to the requested max_length; the default keeps blanks at both ends.
    std::wstring text = L"  1730793600 ";
    // Nothing: the call fails.
    std::optional<std::vector<double>> rectangles = std::vector<double>{100, 500, 80, 18};
    // VT_R8 stores each value as a double; any other type stores each value truncated to a LONG.
    VARTYPE rectangle_type = VT_R8;
    // Index of the array's first element; the values fill indices from here upward, so 1 with four
    // values gives indices 1 to 4.
    LONG rectangle_lower_bound = 0;
};

// What the stand-ins saw.
struct UiaSeen {
    // The last max_length GetText received; stays 0 if GetText was never called.
    int max_length = 0;
    int rectangle_calls = 0;
    // -1 until GetElement is called, then the last index asked for, recorded even when that index
    // is refused.
    int range_index = -1;
};

// Reference counting without deletion: the test owns every object and checks each count.
template <class Interface>
class Counted : public Interface {
  public:
    // Refuses every interface, so a reader that queries one of these objects for another interface
    // gets E_NOINTERFACE; FakeAutomation2 overrides this.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_count; }
    // Never deletes, so an extra Release leaves the object alive and shows up as a count below 1;
    // a Release at 0 wraps the ULONG round to its largest value.
    ULONG STDMETHODCALLTYPE Release() override { return --m_count; }
    ULONG count() const { return m_count; }

  protected:
    // Protected and non-virtual: the objects live as members or locals of the test and are never
    // destroyed through an interface pointer.
    ~Counted() = default;

  private:
    ULONG m_count = 1;
};

// Adds the reference that the caller of a COM getter owns; the caller must release it for the
// desktop's counts to return to 1.
template <class T>
HRESULT hand_out(T* object, T** out) {
    object->AddRef();
    *out = object;
    return S_OK;
}

class FakeRange final : public Counted<uia::IUIAutomationTextRange> {
  public:
    FakeRange(const UiaOffer& offer, UiaSeen& seen) : m_offer(offer), m_seen(seen) {}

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
    // The call is counted even when it fails. An empty vector yields an array of zero elements,
    // not a null pointer.
    HRESULT STDMETHODCALLTYPE GetBoundingRectangles(SAFEARRAY** out) override {
        ++m_seen.rectangle_calls;
        *out = nullptr;
        if (!m_offer.rectangles) return E_FAIL;
        const auto& values = *m_offer.rectangles;
        const LONG first = m_offer.rectangle_lower_bound;
        *out =
            SafeArrayCreateVector(m_offer.rectangle_type, first, static_cast<ULONG>(values.size()));
        for (LONG i = 0; i < static_cast<LONG>(values.size()); ++i) {
            LONG index = first + i;
            if (m_offer.rectangle_type == VT_R8) {
                double value = values[static_cast<std::size_t>(i)];
                // SafeArrayPutElement copies from the address it is given, so a local per element
                // is enough.
                SafeArrayPutElement(*out, &index, &value);
            } else {
                LONG value = static_cast<LONG>(values[static_cast<std::size_t>(i)]);
                SafeArrayPutElement(*out, &index, &value);
            }
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetEnclosingElement(uia::IUIAutomationElement**) override {
        return E_NOTIMPL;
    }
    // The limit is recorded before any failure. A 302-unit text with max_length 301 comes back as
    // its first 301 units.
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
    const UiaOffer& m_offer;
    UiaSeen& m_seen;
};

class FakeRangeArray final : public Counted<uia::IUIAutomationTextRangeArray> {
  public:
    FakeRangeArray(const UiaOffer& offer, UiaSeen& seen, FakeRange& range)
        : m_offer(offer), m_seen(seen), m_range(range) {}
    HRESULT STDMETHODCALLTYPE get_Length(int* length) override {
        *length = m_offer.ranges;
        return S_OK;
    }
    // Hands out the same FakeRange for every valid index, so only range_index tells which one was
    // asked for.
    HRESULT STDMETHODCALLTYPE GetElement(int index, uia::IUIAutomationTextRange** out) override {
        m_seen.range_index = index;
        if (index < 0 || index >= m_offer.ranges) return E_INVALIDARG;
        return hand_out<uia::IUIAutomationTextRange>(&m_range, out);
    }

  private:
    const UiaOffer& m_offer;
    UiaSeen& m_seen;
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
    // Always succeeds, whatever the offer says.
    HRESULT STDMETHODCALLTYPE GetSelection(uia::IUIAutomationTextRangeArray** out) override {
        return hand_out<uia::IUIAutomationTextRangeArray>(&m_ranges, out);
    }

  private:
    FakeRangeArray& m_ranges;
};

class FakeElement final : public Counted<uia::IUIAutomationElement> {
  public:
    FakeElement(const UiaOffer& offer, FakePattern& pattern) : m_offer(offer), m_pattern(pattern) {}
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
    // Only the text pattern id together with its IID gets past the check; any other pair fails
    // with E_INVALIDARG and a null object.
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
    const UiaOffer& m_offer;
    FakePattern& m_pattern;
};

// The automation object, as either interface: it hands out the one focused element.
template <class Interface>
class FakeAutomationOf : public Counted<Interface> {
  public:
    FakeAutomationOf(const UiaOffer& offer, FakeElement& element)
        : m_offer(offer), m_element(element) {}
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
    // The order is: failing code first, then an absent element (S_OK with null), then the element
    // with a reference added.
    HRESULT STDMETHODCALLTYPE GetFocusedElement(uia::IUIAutomationElement** out) override {
        *out = nullptr;
        if (FAILED(m_offer.focused_result)) return m_offer.focused_result;
        if (!m_offer.element) return S_OK;
        return hand_out<uia::IUIAutomationElement>(&m_element, out);
    }

  protected:
    // Protected so that only the two final subclasses are ever constructed and destroyed.
    ~FakeAutomationOf() = default;

  private:
    const UiaOffer& m_offer;
    FakeElement& m_element;
};

class FakeAutomation final : public FakeAutomationOf<uia::IUIAutomation> {
  public:
    using FakeAutomationOf::FakeAutomationOf;
};

// The newer automation object: the same focused element, and the time-outs it was given.
class FakeAutomation2 final : public FakeAutomationOf<uia::IUIAutomation2> {
  public:
    using FakeAutomationOf::FakeAutomationOf;
    DWORD connection_timeout = 0;
    DWORD transaction_timeout = 0;

    // Answers both IIDs with the same object, cast to IUIAutomation2, and adds a reference each
    // time; every other IID is refused.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        *out = nullptr;
        if (!IsEqualIID(riid, uia::kIidAutomation2) && !IsEqualIID(riid, uia::kIidAutomation)) {
            return E_NOINTERFACE;
        }
        AddRef();
        *out = static_cast<uia::IUIAutomation2*>(this);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE unused_7() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_8() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_9() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_10() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_11() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_12() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_13() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_14() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_15() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_16() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_17() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_18() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_19() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_20() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_21() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_22() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_23() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_24() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_25() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_26() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_27() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_28() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_29() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_30() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_31() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_32() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_33() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_34() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_35() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_36() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_37() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_38() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_39() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_40() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_41() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_42() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_43() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_44() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_45() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_46() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_47() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_48() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_49() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_50() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_51() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_52() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_53() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_54() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE unused_55() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_AutoSetFocus(BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_AutoSetFocus(BOOL) override { return E_NOTIMPL; }
    // Returns whatever put_ConnectionTimeout stored last; 0 before any call.
    HRESULT STDMETHODCALLTYPE get_ConnectionTimeout(DWORD* milliseconds) override {
        *milliseconds = connection_timeout;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_ConnectionTimeout(DWORD milliseconds) override {
        connection_timeout = milliseconds;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_TransactionTimeout(DWORD* milliseconds) override {
        *milliseconds = transaction_timeout;
        return S_OK;
    }
    // The value is kept in the public field, so a test reads what the reader set without calling
    // the getter.
    HRESULT STDMETHODCALLTYPE put_TransactionTimeout(DWORD milliseconds) override {
        transaction_timeout = milliseconds;
        return S_OK;
    }
};

// One desktop of stand-ins, wired together.
struct UiaDesktop {
    explicit UiaDesktop(UiaOffer o) : offer(std::move(o)) {}
    UiaOffer offer;
    UiaSeen seen;
    // Members are built in declaration order and destroyed in reverse: each object is built after
    // the members it refers to and destroyed before them.
    FakeRange range{offer, seen};
    FakeRangeArray ranges{offer, seen, range};
    FakePattern pattern{ranges};
    FakeElement element{offer, pattern};
    FakeAutomation automation{offer, element};

    // A reader over these stand-ins; it takes over a reference of its own.
    std::unique_ptr<UiaSelectionReader> reader() {
        // The reader gets a reference of its own, so once the reader lets go of it, the count is
        // back at the desktop's 1.
        automation.AddRef();
        return std::make_unique<UiaSelectionReader>(&automation);
    }
    // The temporary reader is destroyed at the end of this statement, so anything it releases on
    // destruction is already released when the caller checks the counts.
    std::optional<SelectedText> read() { return reader()->read(); }
    // Every object the read obtained went back.
    void expect_all_released() const {
        // A count of 1 on every object means only the desktop's own reference is left.
        EXPECT_EQ(automation.count(), 1u);
        EXPECT_EQ(element.count(), 1u);
        EXPECT_EQ(pattern.count(), 1u);
        EXPECT_EQ(ranges.count(), 1u);
        EXPECT_EQ(range.count(), 1u);
    }
};

}  // namespace marlowen::testing
