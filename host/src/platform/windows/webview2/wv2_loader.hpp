#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/windows/webview2/wv2_environment.hpp"

namespace marlowen {

// The fatal text's reason when no runtime can be found.
inline constexpr std::string_view kNoWebViewRuntime =
    "the Microsoft Edge WebView2 Runtime is not installed; install the Evergreen WebView2 Runtime "
    "from Microsoft and start Marlowen again";

using EnvironmentReady = std::function<void(HRESULT, wv2::ICoreWebView2Environment*)>;

// Starts making a WebView2 environment whose browser data lives in `user_data`, from the runtime
// installed on this machine; `ready` is called later on this thread's message loop. An error
// when no runtime could be found or started.
std::expected<void, std::string> create_webview_environment(const std::filesystem::path& user_data,
                                                            EnvironmentReady ready);

}  // namespace marlowen
