// The hand-written WebView2 interfaces against the runtime's published vtables: a method in the
// wrong slot calls another one on a real runtime, which no test under Wine would otherwise see.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "platform/windows/webview2/wv2_controller.hpp"
#include "platform/windows/webview2/wv2_environment.hpp"
#include "platform/windows/webview2/wv2_memory.hpp"
#include "platform/windows/webview2/wv2_webview.hpp"

namespace marlowen::wv2 {
namespace {

// The vtable slot a pointer to a virtual method names (IUnknown's three first). This compiler
// keeps such a pointer as one more than the slot's byte offset, then an adjustment.
template <typename Method>
std::ptrdiff_t slot(Method method) {
    static_assert(sizeof(Method) == 2 * sizeof(std::ptrdiff_t));
    std::ptrdiff_t words[2];
    std::memcpy(words, &method, sizeof(words));
    if (words[0] % 2 == 0) return -1;  // not virtual
    return (words[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

TEST(WebView2Declarations, EachMethodTheProgramCallsSitsInTheRuntimesSlot) {
    // Slots as the SDK's header counts them, IUnknown's included.
    const struct {
        const char* method;
        std::ptrdiff_t declared;
        std::ptrdiff_t published;
    } cases[] = {
        {"Environment::CreateCoreWebView2Controller",
         slot(&ICoreWebView2Environment::CreateCoreWebView2Controller), 3},
        {"Controller::put_IsVisible", slot(&ICoreWebView2Controller::put_IsVisible), 4},
        {"Controller::get_CoreWebView2", slot(&ICoreWebView2Controller::get_CoreWebView2), 25},
        {"Controller2::put_DefaultBackgroundColor",
         slot(&ICoreWebView2Controller2::put_DefaultBackgroundColor), 27},
        {"Settings3::put_AreBrowserAcceleratorKeysEnabled",
         slot(&ICoreWebView2Settings3::put_AreBrowserAcceleratorKeysEnabled), 24},
        {"WebView::PostWebMessageAsJson", slot(&ICoreWebView2::PostWebMessageAsJson), 32},
        {"WebView::AddWebResourceRequestedFilter",
         slot(&ICoreWebView2::AddWebResourceRequestedFilter), 57},
        {"WebView::remove_WindowCloseRequested", slot(&ICoreWebView2::remove_WindowCloseRequested),
         60},
        {"WebView3::TrySuspend", slot(&ICoreWebView2_3::TrySuspend), 68},
        {"WebView3::Resume", slot(&ICoreWebView2_3::Resume), 69},
        {"WebView3::ClearVirtualHostNameToFolderMapping",
         slot(&ICoreWebView2_3::ClearVirtualHostNameToFolderMapping), 72},
        {"WebView19::get_MemoryUsageTargetLevel",
         slot(&ICoreWebView2_19::get_MemoryUsageTargetLevel), 119},
        {"WebView19::put_MemoryUsageTargetLevel",
         slot(&ICoreWebView2_19::put_MemoryUsageTargetLevel), 120},
        {"TrySuspendCompletedHandler::Invoke",
         slot(&ICoreWebView2TrySuspendCompletedHandler::Invoke), 3},
    };
    for (const auto& c : cases) EXPECT_EQ(c.declared, c.published) << c.method;
}

}  // namespace
}  // namespace marlowen::wv2
