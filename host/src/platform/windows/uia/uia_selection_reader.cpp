#include "platform/windows/uia/uia_selection_reader.hpp"

#include <string_view>

#include "platform/windows/uia/uia_client.hpp"
#include "platform/windows/win32/win32_text.hpp"
#include "watcher/selection_text.hpp"

namespace marlowen {

namespace {

// One more than the longest selection we accept, so that a longer one is seen as too long.
constexpr int kMaxTextUnits = static_cast<int>(kMaxSelectionCodePoints) + 1;

// Owns one reference; every object a read obtains is released on every way out.
template <class T>
class ComRef {
  public:
    ComRef() = default;
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ~ComRef() {
        if (m_pointer) m_pointer->Release();
    }
    T** put() { return &m_pointer; }
    void** put_void() { return reinterpret_cast<void**>(&m_pointer); }
    T* operator->() const { return m_pointer; }
    T& operator*() const { return *m_pointer; }
    explicit operator bool() const { return m_pointer != nullptr; }

  private:
    T* m_pointer = nullptr;
};

class SafeArrayOwner {
  public:
    SafeArrayOwner() = default;
    SafeArrayOwner(const SafeArrayOwner&) = delete;
    SafeArrayOwner& operator=(const SafeArrayOwner&) = delete;
    ~SafeArrayOwner() {
        if (m_array) SafeArrayDestroy(m_array);
    }
    SAFEARRAY** put() { return &m_array; }
    SAFEARRAY* get() const { return m_array; }

  private:
    SAFEARRAY* m_array = nullptr;
};

// The range's rectangles as consecutive (left, top, width, height) values; empty when the range
// gives none or the array cannot be read.
std::vector<double> bounding_rectangles(uia::IUIAutomationTextRange& range) {
    SafeArrayOwner array;
    if (FAILED(range.GetBoundingRectangles(array.put())) || !array.get()) return {};
    // The array comes from another process: read it only as the doubles it claims to hold.
    if (SafeArrayGetDim(array.get()) != 1 || SafeArrayGetElemsize(array.get()) != sizeof(double)) {
        return {};
    }
    // Counted from both bounds: an array need not start at 0.
    LONG lower = 0;
    LONG upper = -1;
    if (FAILED(SafeArrayGetLBound(array.get(), 1, &lower)) ||
        FAILED(SafeArrayGetUBound(array.get(), 1, &upper)) || upper < lower) {
        return {};
    }
    const auto count = static_cast<std::size_t>(static_cast<long long>(upper) - lower + 1);
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(array.get(), &data)) || !data) return {};
    const auto* values = static_cast<const double*>(data);
    std::vector<double> out(values, values + count);
    SafeArrayUnaccessData(array.get());
    return out;
}

}  // namespace

HRESULT UiaSelectionReader::create_in_process(REFCLSID object_class, REFIID iid, void** object) {
    return CoCreateInstance(object_class, nullptr, CLSCTX_INPROC_SERVER, iid, object);
}

std::unique_ptr<UiaSelectionReader> UiaSelectionReader::create(const CreateObject& create_object) {
    // The newer object first, for its time-outs; a system without it has the older one.
    uia::IUIAutomation2* second = nullptr;
    if (SUCCEEDED(create_object(uia::kClsidCuiAutomation8, uia::kIidAutomation2,
                                reinterpret_cast<void**>(&second))) &&
        second) {
        second->put_ConnectionTimeout(kConnectionTimeoutMs);
        second->put_TransactionTimeout(kTransactionTimeoutMs);
        return std::make_unique<UiaSelectionReader>(second);
    }
    uia::IUIAutomation* automation = nullptr;
    const HRESULT result = create_object(uia::kClsidCuiAutomation, uia::kIidAutomation,
                                         reinterpret_cast<void**>(&automation));
    if (FAILED(result) || !automation) return nullptr;
    return std::make_unique<UiaSelectionReader>(automation);
}

std::optional<std::pair<unsigned long, unsigned long>> UiaSelectionReader::timeouts() const {
    ComRef<uia::IUIAutomation2> second;
    if (FAILED(m_automation->QueryInterface(uia::kIidAutomation2, second.put_void())) || !second) {
        return std::nullopt;
    }
    DWORD connection = 0;
    DWORD transaction = 0;
    if (FAILED(second->get_ConnectionTimeout(&connection)) ||
        FAILED(second->get_TransactionTimeout(&transaction))) {
        return std::nullopt;
    }
    return std::pair<unsigned long, unsigned long>{connection, transaction};
}

UiaSelectionReader::~UiaSelectionReader() { m_automation->Release(); }

std::optional<SelectedText> UiaSelectionReader::read() {
    ComRef<uia::IUIAutomationElement> element;
    if (FAILED(m_automation->GetFocusedElement(element.put())) || !element) return std::nullopt;

    ComRef<uia::IUIAutomationTextPattern> pattern;
    if (FAILED(element->GetCurrentPatternAs(uia::kTextPatternId, uia::kIidTextPattern,
                                            pattern.put_void())) ||
        !pattern) {
        return std::nullopt;
    }

    ComRef<uia::IUIAutomationTextRangeArray> ranges;
    if (FAILED(pattern->GetSelection(ranges.put())) || !ranges) return std::nullopt;
    int length = 0;
    if (FAILED(ranges->get_Length(&length)) || length <= 0) return std::nullopt;

    // Only the first selected range counts.
    ComRef<uia::IUIAutomationTextRange> range;
    if (FAILED(ranges->GetElement(0, range.put())) || !range) return std::nullopt;

    BSTR text = nullptr;
    if (FAILED(range->GetText(kMaxTextUnits, &text))) return std::nullopt;
    // A null string is the empty one.
    const std::wstring_view units =
        text ? std::wstring_view(text, SysStringLen(text)) : std::wstring_view();
    // A read that filled the whole limit was cut short: the selection is longer than any we
    // take, whatever the cut text looks like once trimmed.
    if (units.size() >= static_cast<std::size_t>(kMaxTextUnits)) {
        SysFreeString(text);
        return std::nullopt;
    }
    SelectedText selected{narrow(units)};
    SysFreeString(text);

    // A text that will be refused needs no rectangle.
    if (clean_selection_text(selected.text)) selected.rectangles = bounding_rectangles(*range);
    return selected;
}

}  // namespace marlowen
