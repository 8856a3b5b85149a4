#pragma once

// What every WebView2 interface declaration here shares. The SDK's header is not available to
// this build, so the interfaces the program calls are declared from the published interface
// definitions: each vtable in its exact order, every method up to the last one used. They live
// in their own namespace so that they never meet the system headers' partial declarations.

#include <objbase.h>
#include <unknwn.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <utility>

namespace marlowen::wv2 {

struct EventRegistrationToken {
    __int64 value;
};

struct Color {
    BYTE a;
    BYTE r;
    BYTE g;
    BYTE b;
};

enum MoveFocusReason { kMoveFocusProgrammatic = 0, kMoveFocusNext = 1, kMoveFocusPrevious = 2 };

enum WebResourceContext { kResourceContextAll = 0 };

struct ICoreWebView2;
struct ICoreWebView2Controller;
struct ICoreWebView2Environment;
struct ICoreWebView2Settings;
struct ICoreWebView2HttpRequestHeaders;
struct ICoreWebView2HttpResponseHeaders;
struct ICoreWebView2WebResourceRequest;
struct ICoreWebView2WebResourceResponse;
struct ICoreWebView2Deferral;

// Holds one reference to a COM object.
template <typename T>
class ComRef {
  public:
    ComRef() = default;
    // Takes over a reference the caller already owns.
    static ComRef adopt(T* object) {
        ComRef ref;
        ref.m_object = object;
        return ref;
    }
    // Adds a reference of its own.
    static ComRef share(T* object) {
        if (object != nullptr) object->AddRef();
        return adopt(object);
    }
    ComRef(const ComRef& other) : m_object(other.m_object) {
        if (m_object != nullptr) m_object->AddRef();
    }
    ComRef(ComRef&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    ComRef& operator=(ComRef other) noexcept {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~ComRef() {
        if (m_object != nullptr) m_object->Release();
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    // For an out-parameter: releases what is held and gives the slot.
    T** put() {
        *this = ComRef();
        return &m_object;
    }

  private:
    T* m_object = nullptr;
};

#pragma GCC diagnostic push
// COM objects are released, never deleted through their interfaces.
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// A handler object the runtime calls back: reference counted, answering for IUnknown and its own
// interface, forwarding Invoke to a function. No exception leaves it.
template <typename Interface, typename... Args>
class Handler final : public Interface {
  public:
    using Function = std::function<HRESULT(Args...)>;

    // The caller owns the one reference the new object starts with.
    static Interface* make(const GUID& iid, Function function) {
        return new Handler(iid, std::move(function));
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (out == nullptr) return E_POINTER;
        if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, m_iid)) {
            *out = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --m_references;
        if (left == 0) delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE Invoke(Args... args) override {
        try {
            return m_function(args...);
        } catch (...) {
            return E_FAIL;
        }
    }

  private:
    Handler(const GUID& iid, Function function) : m_iid(iid), m_function(std::move(function)) {}
    ~Handler() = default;

    GUID m_iid;
    Function m_function;
    std::atomic<ULONG> m_references{1};
};

#pragma GCC diagnostic pop

}  // namespace marlowen::wv2
