#include "platform/windows/webview2/wv2_loader.hpp"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace marlowen {
namespace {

// Where a runtime is found, in order:
// 1. WebView2Loader.dll beside marlowen.exe: Microsoft's redistributable loader, with its
//    documented CreateCoreWebView2EnvironmentWithOptions. It finds the installed runtime itself.
// 2. The Evergreen runtime's own registration, which that loader reads too: the value
//    "EBWebView" of HKLM (32-bit view) or HKCU
//    SOFTWARE\Microsoft\EdgeUpdate\ClientState\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}
//    names the runtime's version folder; its EBWebView\x64\EmbeddedBrowserWebView.dll exports
//    CreateWebViewEnvironmentWithOptionsInternal(check running instance, runtime type 0 for an
//    installed runtime, user data folder, options, handler). This entry point is not documented;
//    it is what the loader calls, and the first way is used whenever the loader is present.
constexpr wchar_t kRuntimeKey[] =
    L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
constexpr int kInstalledRuntime = 0;

std::filesystem::path executable_folder() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) {
            return std::filesystem::path(std::wstring(buffer.data(), length)).parent_path();
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::optional<std::wstring> registry_text(HKEY root, const wchar_t* key, const wchar_t* value) {
    DWORD bytes = 0;
    constexpr DWORD kFlags = RRF_RT_REG_SZ | RRF_SUBKEY_WOW6432KEY;
    if (RegGetValueW(root, key, value, kFlags, nullptr, nullptr, &bytes) != ERROR_SUCCESS ||
        bytes < sizeof(wchar_t)) {
        return std::nullopt;
    }
    std::wstring text(bytes / sizeof(wchar_t), L'\0');
    if (RegGetValueW(root, key, value, kFlags, nullptr, text.data(), &bytes) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    text.resize(wcsnlen(text.c_str(), text.size()));
    if (text.empty()) return std::nullopt;
    return text;
}

HMODULE load(const std::filesystem::path& dll) {
    if (dll.empty() || !std::filesystem::is_regular_file(dll)) return nullptr;
    // Its own folder first for what it depends on.
    return LoadLibraryExW(dll.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

template <typename Function>
Function entry(HMODULE module, const char* name) {
    // The system hands every export out as one generic function pointer type.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

std::expected<void, std::string> create_webview_environment(const std::filesystem::path& user_data,
                                                            EnvironmentReady ready) {
    auto* handler =
        wv2::Handler<wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT,
                     wv2::ICoreWebView2Environment*>::make(wv2::kIidEnvironmentCompletedHandler,
                                                           [ready = std::move(ready)](
                                                               HRESULT error,
                                                               wv2::ICoreWebView2Environment*
                                                                   created) {
                                                               ready(error, created);
                                                               return S_OK;
                                                           });
    const auto handler_ref =
        wv2::ComRef<wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>::adopt(
            handler);
    const std::wstring data = user_data.wstring();

    if (HMODULE loader = load(executable_folder() / L"WebView2Loader.dll")) {
        const auto create = entry<wv2::CreateEnvironmentWithOptions>(
            loader, "CreateCoreWebView2EnvironmentWithOptions");
        if (create != nullptr && SUCCEEDED(create(nullptr, data.c_str(), nullptr, handler))) {
            return {};
        }
    }
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        const auto folder = registry_text(root, kRuntimeKey, L"EBWebView");
        if (!folder) continue;
        HMODULE runtime = load(std::filesystem::path(*folder) / L"EBWebView" / L"x64" /
                               L"EmbeddedBrowserWebView.dll");
        if (runtime == nullptr) continue;
        const auto create = entry<wv2::CreateEnvironmentInternal>(
            runtime, "CreateWebViewEnvironmentWithOptionsInternal");
        if (create != nullptr &&
            SUCCEEDED(create(true, kInstalledRuntime, data.c_str(), nullptr, handler))) {
            return {};
        }
    }
    return std::unexpected(std::string(kNoWebViewRuntime));
}

}  // namespace marlowen
