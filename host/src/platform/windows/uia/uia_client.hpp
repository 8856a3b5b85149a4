/*
 * Declares, as raw vtable layouts, the part of UI Automation that UiaSelectionReader walks
 * through. An IUIAutomation, or an IUIAutomation2 whose time-outs create() sets, gives the focused
 * IUIAutomationElement. That element's GetCurrentPatternAs, given kTextPatternId and
 * kIidTextPattern, gives an IUIAutomationTextPattern. The pattern's GetSelection gives an
 * IUIAutomationTextRangeArray, and the first IUIAutomationTextRange in it supplies the text and
 * the bounding rectangles. Calls go by vtable position, not by name, so adding, dropping or
 * reordering a method shifts every later slot and sends calls to a different method of the
 * system's object.
 */
#pragma once

// The UI Automation client interfaces the selection reader calls, declared here because the
// cross compiler's headers carry only stubs of them. Each vtable lists every method up to the
// last one we call, in the order of the published interface definition, inherited ones included;
// methods we never call keep their slot with simplified parameter types.

#include <ole2.h>
#include <windows.h>

// COM objects are released, never deleted: IUnknown has no virtual destructor by design.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace marlowen::uia {

// {FF48DBA4-60EF-4201-AA87-54103EEF594E}
inline constexpr CLSID kClsidCuiAutomation = {
    0xff48dba4, 0x60ef, 0x4201, {0xaa, 0x87, 0x54, 0x10, 0x3e, 0xef, 0x59, 0x4e}};
// {E22AD333-B25F-460C-83D0-0581107395C9}: the object that also offers IUIAutomation2.
inline constexpr CLSID kClsidCuiAutomation8 = {
    0xe22ad333, 0xb25f, 0x460c, {0x83, 0xd0, 0x05, 0x81, 0x10, 0x73, 0x95, 0xc9}};
// {34723AFF-0C9D-49D0-9896-7AB52DF8CD8A}
inline constexpr IID kIidAutomation2 = {
    0x34723aff, 0x0c9d, 0x49d0, {0x98, 0x96, 0x7a, 0xb5, 0x2d, 0xf8, 0xcd, 0x8a}};
// {30CBE57D-D9D0-452A-AB13-7AC5AC4825EE}
inline constexpr IID kIidAutomation = {
    0x30cbe57d, 0xd9d0, 0x452a, {0xab, 0x13, 0x7a, 0xc5, 0xac, 0x48, 0x25, 0xee}};
// {D22108AA-8AC5-49A5-837B-37BBB3D7591E}
inline constexpr IID kIidElement = {
    0xd22108aa, 0x8ac5, 0x49a5, {0x83, 0x7b, 0x37, 0xbb, 0xb3, 0xd7, 0x59, 0x1e}};
// {32EBA289-3583-42C9-9C59-3B6D9A1E9B6A}
inline constexpr IID kIidTextPattern = {
    0x32eba289, 0x3583, 0x42c9, {0x9c, 0x59, 0x3b, 0x6d, 0x9a, 0x1e, 0x9b, 0x6a}};
// {CE4AE76A-E717-4C98-81EA-47371D028EB6}
inline constexpr IID kIidTextRangeArray = {
    0xce4ae76a, 0xe717, 0x4c98, {0x81, 0xea, 0x47, 0x37, 0x1d, 0x02, 0x8e, 0xb6}};
// {A543CC6A-F4AE-494B-8239-C814481187A8}
inline constexpr IID kIidTextRange = {
    0xa543cc6a, 0xf4ae, 0x494b, {0x82, 0x39, 0xc8, 0x14, 0x48, 0x11, 0x87, 0xa8}};

// read() passes this to GetCurrentPatternAs together with kIidTextPattern and then uses the out
// pointer as an IUIAutomationTextPattern, so this id and that interface id have to belong
// together.
inline constexpr int kTextPatternId = 10014;

// Declared ahead because IUIAutomation's methods take element pointers before IUIAutomationElement
// is defined.
struct IUIAutomationElement;
// Declared ahead for IUIAutomationTextRangeArray::GetElement, which comes before
// IUIAutomationTextRange is defined.
struct IUIAutomationTextRange;

// Interfaces are only ever reached through pointers the system hands out; their destructors
// are protected and non-virtual, so they add no slot and nobody can delete through them.
struct IUIAutomation : IUnknown {
    // IUnknown's three methods come first, so this is vtable slot 3. The reader calls nothing on
    // this interface before GetFocusedElement at slot 8, so these earlier entries matter only for
    // their count and order.
    virtual HRESULT STDMETHODCALLTYPE CompareElements(IUIAutomationElement* first,
                                                      IUIAutomationElement* second, BOOL* same) = 0;
    virtual HRESULT STDMETHODCALLTYPE CompareRuntimeIds(SAFEARRAY* first, SAFEARRAY* second,
                                                        BOOL* same) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRootElement(IUIAutomationElement** root) = 0;
    // The window is taken as void* rather than a window handle; both are pointer-sized, so the
    // slot's calling layout stays the same.
    virtual HRESULT STDMETHODCALLTYPE ElementFromHandle(void* window,
                                                        IUIAutomationElement** element) = 0;
    virtual HRESULT STDMETHODCALLTYPE ElementFromPoint(POINT point,
                                                       IUIAutomationElement** element) = 0;
    // read() starts here. On success the out pointer holds one reference, which the reader's
    // ComRef releases; a failed call or a null element ends the read with no selection.
    virtual HRESULT STDMETHODCALLTYPE GetFocusedElement(IUIAutomationElement** element) = 0;

  protected:
    ~IUIAutomation() = default;
};

// IUIAutomation has 55 methods of its own: the 49 after GetFocusedElement keep their slots here
// so that IUIAutomation2's own methods come where the system puts them.
struct IUIAutomation2 : IUIAutomation {
    // Each number is the method's position among IUIAutomation's own methods: GetFocusedElement is
    // the 6th, so the padding runs from the 7th to the 55th. Putting these entries in the derived
    // struct gives the same layout, because single inheritance appends new slots after the base's.
    virtual HRESULT STDMETHODCALLTYPE unused_7() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_8() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_9() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_10() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_11() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_12() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_13() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_14() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_15() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_16() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_17() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_18() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_19() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_20() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_21() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_22() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_23() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_24() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_25() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_26() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_27() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_28() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_29() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_30() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_31() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_32() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_33() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_34() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_35() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_36() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_37() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_38() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_39() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_40() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_41() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_42() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_43() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_44() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_45() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_46() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_47() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_48() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_49() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_50() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_51() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_52() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_53() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_54() = 0;
    virtual HRESULT STDMETHODCALLTYPE unused_55() = 0;
    // IUnknown's 3 methods plus IUIAutomation's 55 place this first IUIAutomation2 method at slot
    // 58. One padding entry too many or too few would send the time-out calls below to a different
    // method.
    virtual HRESULT STDMETHODCALLTYPE get_AutoSetFocus(BOOL* on) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AutoSetFocus(BOOL on) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ConnectionTimeout(DWORD* milliseconds) = 0;
    // create() sets this and put_TransactionTimeout to 1000 ms right after it makes the newer
    // object. timeouts() reads both back through the getters after a QueryInterface for
    // IUIAutomation2, which fails on the older object.
    virtual HRESULT STDMETHODCALLTYPE put_ConnectionTimeout(DWORD milliseconds) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_TransactionTimeout(DWORD* milliseconds) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_TransactionTimeout(DWORD milliseconds) = 0;

  protected:
    ~IUIAutomation2() = default;
};

// Of this interface the reader calls only GetCurrentPatternAs, its 12th own method and vtable slot
// 14. The eleven methods before it hold places, with scope taken as int and conditions and caches
// as IUnknown pointers.
struct IUIAutomationElement : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetFocus() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY** id) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindFirst(int scope, IUnknown* condition,
                                                IUIAutomationElement** found) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindAll(int scope, IUnknown* condition, IUnknown** found) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindFirstBuildCache(int scope, IUnknown* condition,
                                                          IUnknown* cache,
                                                          IUIAutomationElement** found) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindAllBuildCache(int scope, IUnknown* condition,
                                                        IUnknown* cache, IUnknown** found) = 0;
    virtual HRESULT STDMETHODCALLTYPE BuildUpdatedCache(IUnknown* cache,
                                                        IUIAutomationElement** updated) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPropertyValue(int property, VARIANT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPropertyValueEx(int property, BOOL ignore_default,
                                                                VARIANT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCachedPropertyValue(int property, VARIANT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCachedPropertyValueEx(int property, BOOL ignore_default,
                                                               VARIANT* value) = 0;
    // read() receives the pattern through ComRef::put_void. A failed call or a null pattern means
    // the element offers no text pattern, and the read returns nothing.
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPatternAs(int pattern, REFIID iid,
                                                          void** object) = 0;

  protected:
    ~IUIAutomationElement() = default;
};

// read() calls get_Length first and stops when the length is zero or negative; otherwise it takes
// only index 0 through GetElement.
struct IUIAutomationTextRangeArray : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Length(int* length) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetElement(int index, IUIAutomationTextRange** range) = 0;

  protected:
    ~IUIAutomationTextRangeArray() = default;
};

// GetSelection is slot 5; RangeFromPoint and RangeFromChild only keep the two slots before it.
struct IUIAutomationTextPattern : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE RangeFromPoint(POINT point,
                                                     IUIAutomationTextRange** range) = 0;
    virtual HRESULT STDMETHODCALLTYPE RangeFromChild(IUIAutomationElement* child,
                                                     IUIAutomationTextRange** range) = 0;
    // The array comes back holding one reference. A failed call or a null array ends read() with
    // no selection.
    virtual HRESULT STDMETHODCALLTYPE GetSelection(IUIAutomationTextRangeArray** ranges) = 0;

  protected:
    ~IUIAutomationTextPattern() = default;
};

// The reader calls GetBoundingRectangles at slot 10 and GetText at slot 12; the methods before
// them are declared only to keep the count.
struct IUIAutomationTextRange : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Clone(IUIAutomationTextRange** clone) = 0;
    virtual HRESULT STDMETHODCALLTYPE Compare(IUIAutomationTextRange* range, BOOL* same) = 0;
    virtual HRESULT STDMETHODCALLTYPE CompareEndpoints(int endpoint, IUIAutomationTextRange* range,
                                                       int target_endpoint, int* order) = 0;
    virtual HRESULT STDMETHODCALLTYPE ExpandToEnclosingUnit(int unit) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindAttribute(int attribute, VARIANT value, BOOL backward,
                                                    IUIAutomationTextRange** found) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindText(BSTR text, BOOL backward, BOOL ignore_case,
                                               IUIAutomationTextRange** found) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAttributeValue(int attribute, VARIANT* value) = 0;
    // The array is filled with doubles, four per rectangle (left, top, width, height).
    // bounding_rectangles checks that the array has one dimension and double-sized elements before
    // copying it, then destroys it. read() asks for rectangles only once the text passes
    // clean_selection_text.
    virtual HRESULT STDMETHODCALLTYPE GetBoundingRectangles(SAFEARRAY** rectangles) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetEnclosingElement(IUIAutomationElement** element) = 0;
    // read() passes one more than the longest selection it accepts. With a limit of 1000 code
    // points, max_length would be 1001, and a 1001-unit result is refused as cut short. A null
    // text counts as empty, and read() frees the string with SysFreeString on both paths.
    virtual HRESULT STDMETHODCALLTYPE GetText(int max_length, BSTR* text) = 0;

  protected:
    ~IUIAutomationTextRange() = default;
};

}  // namespace marlowen::uia

#pragma GCC diagnostic pop
