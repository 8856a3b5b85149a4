#pragma once

// The environment family: the runtime's browser process, from which each window's controller is
// made, and the two completion handlers of its creation.

#include "platform/windows/webview2/wv2_types.hpp"

namespace marlowen::wv2 {

#pragma GCC diagnostic push
// COM objects are released, never deleted through these interfaces.
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// {4e8a3389-c9d8-4bd2-b6b5-124fee6cc14d}
inline constexpr GUID kIidEnvironmentCompletedHandler = {
    0x4e8a3389, 0xc9d8, 0x4bd2, {0xb6, 0xb5, 0x12, 0x4f, 0xee, 0x6c, 0xc1, 0x4d}};
struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error, ICoreWebView2Environment* result) = 0;
};

// {6c4819f3-c9b7-4260-8127-c9f5bde7f68c}
inline constexpr GUID kIidControllerCompletedHandler = {
    0x6c4819f3, 0xc9b7, 0x4260, {0x81, 0x27, 0xc9, 0xf5, 0xbd, 0xe7, 0xf6, 0x8c}};
struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error, ICoreWebView2Controller* result) = 0;
};

// {b96d755e-0319-4e92-a296-23436f46a1fc}
inline constexpr GUID kIidEnvironment = {
    0xb96d755e, 0x0319, 0x4e92, {0xa2, 0x96, 0x23, 0x43, 0x6f, 0x46, 0xa1, 0xfc}};
struct ICoreWebView2Environment : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    CreateWebResourceResponse(IStream* content, int status_code, LPCWSTR reason_phrase,
                              LPCWSTR headers, ICoreWebView2WebResourceResponse** response) = 0;
};

#pragma GCC diagnostic pop

// WebView2Loader.dll's documented entry point.
using CreateEnvironmentWithOptions =
    HRESULT(STDAPICALLTYPE*)(PCWSTR browser_folder, PCWSTR user_data_folder, IUnknown* options,
                             ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

// The installed runtime's own entry point, which the loader calls (see wv2_loader.cpp).
using CreateEnvironmentInternal = HRESULT(STDAPICALLTYPE*)(
    bool check_running_instance, int runtime_type, PCWSTR user_data_folder, IUnknown* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

}  // namespace marlowen::wv2
