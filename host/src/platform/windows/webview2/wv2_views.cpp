/*
 * Attaches one WebView2 view to each window in the window table and lets it show only the
 * program's embedded pages. attach_views makes one environment through the loader, pumps messages
 * until a completion handler fills a shared Pending, then requests each window's controller the
 * same way and wraps controller and view in a WebViewPage. set_up switches off browser features,
 * adds the bridge script and registers handlers: receive passes the origin's messages to the core,
 * serve answers requests under the origin from the embedded pages, and the navigation and
 * new-window handlers keep the view on that origin. The first failure ends attach_views with its
 * text, while windows handed to the shell earlier keep their views.
 */
#include "platform/windows/webview2/wv2_views.hpp"

#include <shlwapi.h>
#include <windows.h>

#include <cstdio>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/host_core.hpp"
#include "app/identity.hpp"
#include "app/page_bridge.hpp"
#include "app/page_origin.hpp"
#include "app/window_table.hpp"
#include "pages/embedded_pages.hpp"
#include "platform/windows/webview2/wv2_controller.hpp"
#include "platform/windows/webview2/wv2_environment.hpp"
#include "platform/windows/webview2/wv2_loader.hpp"
#include "platform/windows/webview2/wv2_memory.hpp"
#include "platform/windows/webview2/wv2_webview.hpp"
#include "platform/windows/win32/win32_main_thread.hpp"
#include "platform/windows/win32/win32_shell.hpp"
#include "platform/windows/win32/win32_text.hpp"
#include "platform/windows/win32/win32_windows.hpp"

namespace marlowen {
namespace {

using namespace wv2;

// A text the runtime allocated, freed with the allocator it used.
class RuntimeText {
  public:
    // CoTaskMemFree accepts null, so a text the runtime never filled costs nothing.
    ~RuntimeText() { CoTaskMemFree(m_text); }
    // Fill each RuntimeText once: put() hands out the slot without freeing what it already holds.
    LPWSTR* put() { return &m_text; }
    // A text the runtime never filled reads as empty.
    std::string utf8() const { return m_text != nullptr ? narrow(m_text) : std::string(); }

  private:
    LPWSTR m_text = nullptr;
};

// The media type follows the page's name, the policy is built for the view's origin, nosniff holds
// the browser to that type, and no-store makes every load ask serve again; the lines are joined
// with CRLF as one header block.
std::wstring response_headers(std::string_view name) {
    std::string headers =
        "Content-Type: " + std::string(page_media_type(name)) +
        "\r\nContent-Security-Policy: " + content_security_policy(kWebViewOrigin) +
        "\r\nX-Content-Type-Options: nosniff\r\nCache-Control: no-store";
    return widen(headers);
}

// %08lX pads to eight upper-case hex digits, so "0x" plus eight plus the terminator fits in 16;
// failure("cannot load", E_FAIL) gives "cannot load (0x80004005)".
std::string failure(std::string_view what, HRESULT error) {
    char code[16];
    std::snprintf(code, sizeof(code), "0x%08lX", static_cast<unsigned long>(error));
    return std::string(what) + " (" + code + ")";
}

// One window's view: its controller, the page it shows and the bridge to the core.
class WebViewPage final : public PageView {
  public:
    // Each ComRef brings one reference. The two queries leave their slots empty on a runtime that
    // does not answer the identifier, which turns suspend, resume and set_memory_low into no-ops.
    WebViewPage(ComRef<ICoreWebView2Environment> environment,
                ComRef<ICoreWebView2Controller> controller, ComRef<ICoreWebView2> view)
        : m_environment(std::move(environment)),
          m_controller(std::move(controller)),
          m_view(std::move(view)) {
        // A runtime older than these versions keeps its pages as they are.
        m_view->QueryInterface(kIidWebView3, reinterpret_cast<void**>(m_suspendable.put()));
        m_view->QueryInterface(kIidWebView19, reinterpret_cast<void**>(m_memory_target.put()));
    }

    void post_message(const std::string& json) override {
        m_view->PostWebMessageAsJson(widen(json).c_str());
    }
    void fit(const RECT& client) override { m_controller->put_Bounds(client); }
    void take_focus() override { m_controller->MoveFocus(kMoveFocusProgrammatic); }

    void set_visible(bool visible) override { m_controller->put_IsVisible(visible ? TRUE : FALSE); }
    // Without the nineteenth version, the runtime keeps its own memory target.
    void set_memory_low(bool low) override {
        if (m_memory_target) {
            m_memory_target->put_MemoryUsageTargetLevel(low ? kMemoryTargetLow
                                                            : kMemoryTargetNormal);
        }
    }
    // Without the third version, the page is never suspended.
    void suspend() override {
        if (!m_suspendable) return;
        // Declined (a page the runtime will not put to sleep) or failed, the page simply runs on.
        auto* done = Handler<ICoreWebView2TrySuspendCompletedHandler, HRESULT, BOOL>::make(
            kIidTrySuspendCompletedHandler, [](HRESULT, BOOL) { return S_OK; });
        m_suspendable->TrySuspend(done);
        // The handler starts with one reference owned here; releasing it right after the call
        // leaves only the reference the runtime took, if it kept one.
        done->Release();
    }
    void resume() override {
        if (m_suspendable) m_suspendable->Resume();
    }

    // `label` names the window, and lives as long as the process. What could not be set up: a
    // view without its bridge, its pages or its origin lock must not run.
    std::expected<void, std::string> set_up(Win32Shell& shell, HostCore& core, HWND window,
                                            std::string_view label, std::string_view page,
                                            bool transparent);

  private:
    HRESULT serve(ICoreWebView2WebResourceRequestedEventArgs* args);
    HRESULT receive(ICoreWebView2WebMessageReceivedEventArgs* args, Win32Shell& shell,
                    HostCore& core);

    // Kept so that serve can build responses.
    ComRef<ICoreWebView2Environment> m_environment;
    ComRef<ICoreWebView2Controller> m_controller;
    ComRef<ICoreWebView2> m_view;
    // Empty on runtimes that do not answer the third or nineteenth version's identifier.
    ComRef<ICoreWebView2_3> m_suspendable;
    ComRef<ICoreWebView2_19> m_memory_target;
    // Set by set_up; points at text that lives as long as the process, and addresses replies
    // through the shell.
    std::string_view m_label;
};

// Called for requests that match the filter set_up registers. Whatever goes wrong, it returns
// S_OK; a request it cannot read, or a stream it cannot make, leaves no response set. An address
// requested_page cannot map, or a name page_bytes does not know, gets an empty 404.
HRESULT WebViewPage::serve(ICoreWebView2WebResourceRequestedEventArgs* args) {
    ComRef<ICoreWebView2WebResourceRequest> request;
    RuntimeText uri;
    if (FAILED(args->get_Request(request.put())) || !request ||
        FAILED(request->get_Uri(uri.put()))) {
        return S_OK;
    }
    const std::string address = uri.utf8();
    const auto name = requested_page(address, kWebViewOrigin);
    std::optional<std::string> bytes = name ? page_bytes(*name) : std::nullopt;

    ComRef<ICoreWebView2WebResourceResponse> response;
    if (!bytes) {
        m_environment->CreateWebResourceResponse(nullptr, 404, L"Not Found", L"", response.put());
    } else {
        // SHCreateMemStream copies the bytes and returns null when it fails, so `bytes` may go
        // when serve returns.
        ComRef<IStream> content = ComRef<IStream>::adopt(SHCreateMemStream(
            reinterpret_cast<const BYTE*>(bytes->data()), static_cast<UINT>(bytes->size())));
        if (!content) return S_OK;
        m_environment->CreateWebResourceResponse(content.get(), 200, L"OK",
                                                 response_headers(*name).c_str(), response.put());
    }
    // If the response could not be created, the slot stays empty and nothing is set.
    if (response) args->put_Response(response.get());
    return S_OK;
}

// The source is checked before the text is read, so a message from any other origin never reaches
// handle_page_message. A message that is not a plain string fails TryGetWebMessageAsString and is
// dropped.
HRESULT WebViewPage::receive(ICoreWebView2WebMessageReceivedEventArgs* args, Win32Shell& shell,
                             HostCore& core) {
    // Only the program's own pages reach the core.
    RuntimeText source;
    RuntimeText text;
    if (FAILED(args->get_Source(source.put())) || !on_origin(source.utf8(), kWebViewOrigin) ||
        FAILED(args->TryGetWebMessageAsString(text.put()))) {
        return S_OK;
    }
    // A message the protocol drops gets no answer: WebView2 has no reply channel to close.
    handle_page_message(text.utf8(), core, m_label, [&shell, label = m_label](std::string message) {
        // Replies come back on the main thread, whichever thread the command finished on, and
        // through the shell, which wakes a page that went to sleep meanwhile; the shell lives as
        // long as the process.
        run_on_main([&shell, label, message = std::move(message)] { shell.reply(label, message); });
    });
    return S_OK;
}

// Settings come first, and the bridge script and every handler are in place before Navigate, so
// the first document gets the script and its first request reaches serve. Settings and
// transparency are best effort; every later step that fails ends the set-up with its HRESULT.
std::expected<void, std::string> WebViewPage::set_up(Win32Shell& shell, HostCore& core, HWND window,
                                                     std::string_view label, std::string_view page,
                                                     bool transparent) {
    // Set first because receive reads it as soon as messages start.
    m_label = label;
    // For a window labelled "x", not_set_up("bridge script", E_FAIL) gives "cannot attach the
    // bridge script of x (0x80004005)".
    const auto not_set_up = [label](std::string_view what, HRESULT error) {
        return std::unexpected(
            failure("cannot attach the " + std::string(what) + " of " + std::string(label), error));
    };
    ComRef<ICoreWebView2Settings> settings;
    // Settings that cannot be read leave the runtime's defaults and are not an error.
    if (SUCCEEDED(m_view->get_Settings(settings.put())) && settings) {
        // The browser's own keys (find, print, reload, history) have no place in these windows.
        ComRef<ICoreWebView2Settings3> third;
        // Only newer runtimes answer the third settings version; older ones keep their accelerator
        // keys.
        if (SUCCEEDED(
                settings->QueryInterface(kIidSettings3, reinterpret_cast<void**>(third.put()))) &&
            third) {
            third->put_AreBrowserAcceleratorKeysEnabled(FALSE);
        }
        // The bridge carries web messages, so they must stay on.
        settings->put_IsWebMessageEnabled(TRUE);
        settings->put_AreDefaultScriptDialogsEnabled(FALSE);
        settings->put_IsStatusBarEnabled(FALSE);
        settings->put_AreDevToolsEnabled(FALSE);
        settings->put_AreDefaultContextMenusEnabled(FALSE);
        settings->put_AreHostObjectsAllowed(FALSE);
        settings->put_IsZoomControlEnabled(FALSE);
        settings->put_IsBuiltInErrorPageEnabled(FALSE);
    }
    // Color's first byte is alpha, so {0, 0, 0, 0} is a fully transparent background.
    if (transparent) {
        ComRef<ICoreWebView2Controller2> second;
        if (SUCCEEDED(m_controller->QueryInterface(kIidController2,
                                                   reinterpret_cast<void**>(second.put()))) &&
            second) {
            second->put_DefaultBackgroundColor(Color{0, 0, 0, 0});
        }
    }

    // One token serves every registration; no handler is ever removed, so its values are not kept.
    EventRegistrationToken token{};
    const std::wstring script(widen(bridge_script()));
    auto* added = Handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, HRESULT,
                          LPCWSTR>::make(kIidAddScriptCompletedHandler,
                                         [](HRESULT, LPCWSTR) { return S_OK; });
    // Only the immediate HRESULT counts; the completion result is ignored.
    const HRESULT script_added = m_view->AddScriptToExecuteOnDocumentCreated(script.c_str(), added);
    added->Release();
    if (FAILED(script_added)) return not_set_up("bridge script", script_added);

    auto* messages = Handler<ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*,
                             ICoreWebView2WebMessageReceivedEventArgs*>::
        make(kIidWebMessageReceivedHandler,
             [this, &shell, &core](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
                 return receive(args, shell, core);
             });
    const HRESULT messages_added = m_view->add_WebMessageReceived(messages, &token);
    messages->Release();
    if (FAILED(messages_added)) return not_set_up("message handler", messages_added);

    auto* resources = Handler<ICoreWebView2WebResourceRequestedEventHandler, ICoreWebView2*,
                              ICoreWebView2WebResourceRequestedEventArgs*>::
        make(kIidWebResourceRequestedHandler,
             [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
                 return serve(args);
             });
    const HRESULT resources_added = m_view->add_WebResourceRequested(resources, &token);
    resources->Release();
    if (FAILED(resources_added)) return not_set_up("resource handler", resources_added);
    const std::wstring filter = widen(std::string(kWebViewOrigin) + "/*");
    if (const HRESULT filtered =
            m_view->AddWebResourceRequestedFilter(filter.c_str(), kResourceContextAll);
        FAILED(filtered)) {
        return not_set_up("resource filter", filtered);
    }

    // The view stays on the program's own origin, in its own window.
    auto* navigation = Handler<ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*,
                               ICoreWebView2NavigationStartingEventArgs*>::
        make(kIidNavigationStartingHandler,
             [](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
                 RuntimeText uri;
                 if (FAILED(args->get_Uri(uri.put())) || !on_origin(uri.utf8(), kWebViewOrigin)) {
                     args->put_Cancel(TRUE);
                 }
                 return S_OK;
             });
    const HRESULT navigation_added = m_view->add_NavigationStarting(navigation, &token);
    // Frames are registered only after top-level registration succeeds; frames_added carries
    // whichever failed first.
    const HRESULT frames_added = FAILED(navigation_added)
                                     ? navigation_added
                                     : m_view->add_FrameNavigationStarting(navigation, &token);
    navigation->Release();
    if (FAILED(frames_added)) return not_set_up("navigation handler", frames_added);
    auto* new_window = Handler<ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2*,
                               ICoreWebView2NewWindowRequestedEventArgs*>::
        make(kIidNewWindowRequestedHandler,
             [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
                 // Marked handled without a window to give, so the request opens nothing.
                 args->put_Handled(TRUE);
                 return S_OK;
             });
    const HRESULT new_window_added = m_view->add_NewWindowRequested(new_window, &token);
    new_window->Release();
    if (FAILED(new_window_added)) return not_set_up("new-window handler", new_window_added);

    // If GetClientRect fails, the bounds stay all zero.
    RECT client{};
    GetClientRect(window, &client);
    // Drawn only once its window is shown (the shell's set_view).
    m_controller->put_Bounds(client);
    // A page named "index.html" becomes the origin plus "/index.html", which serve answers.
    const std::wstring address = widen(std::string(kWebViewOrigin) + "/" + std::string(page));
    if (const HRESULT navigated = m_view->Navigate(address.c_str()); FAILED(navigated)) {
        return std::unexpected(failure("cannot load the page of " + std::string(label), navigated));
    }
    return {};
}

constexpr std::string_view kAskedToEnd = "the program was asked to end while starting";

// What an asynchronous creation gives back.
template <typename T>
struct Pending {
    // Empty until the completion handler runs; the message pump waits on it.
    std::optional<HRESULT> result;
    ComRef<T> object;
    void finish(HRESULT error, T* created) {
        result = error;
        // share adds a reference of its own to the pointer the runtime lends; a failure leaves
        // object empty.
        if (SUCCEEDED(error)) object = ComRef<T>::share(created);
    }
};

}  // namespace

std::expected<void, std::string> attach_views(Win32Shell& shell, HostCore& core,
                                              const std::filesystem::path& user_data) {
    // Shared with the completion handlers, which may outlive this call when it gives up.
    auto environment = std::make_shared<Pending<ICoreWebView2Environment>>();
    auto started = create_webview_environment(
        user_data, [environment](HRESULT error, ICoreWebView2Environment* created) {
            environment->finish(error, created);
        });
    // For instance, kNoWebViewRuntime when neither way of finding a runtime works.
    if (!started) return std::unexpected(started.error());
    // A false from the pump is reported as kAskedToEnd, before any result has arrived.
    if (!pump_messages_until([&] { return environment->result.has_value(); })) {
        return std::unexpected(std::string(kAskedToEnd));
    }
    // A success code with no environment still fails and reports the code it came with.
    if (FAILED(*environment->result) || !environment->object) {
        return std::unexpected(
            failure("the WebView2 runtime could not be started", *environment->result));
    }

    // Windows are attached in table order, and the first failure stops the rest.
    for (const WindowSpec& spec : kWindowTable) {
        HWND window = shell.window(spec.label);
        if (window == nullptr) {
            return std::unexpected("no window for the view of " + std::string(spec.label));
        }
        auto controller = std::make_shared<Pending<ICoreWebView2Controller>>();
        auto* handler =
            Handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT,
                    ICoreWebView2Controller*>::make(kIidControllerCompletedHandler,
                                                    [controller](HRESULT error,
                                                                 ICoreWebView2Controller* created) {
                                                        controller->finish(error, created);
                                                        return S_OK;
                                                    });
        const HRESULT requested =
            environment->object->CreateCoreWebView2Controller(window, handler);
        // The runtime took its own reference if it kept the handler; this one is no longer needed.
        handler->Release();
        if (FAILED(requested)) {
            return std::unexpected(
                failure("cannot create the web view of " + std::string(spec.label), requested));
        }
        if (!pump_messages_until([&] { return controller->result.has_value(); })) {
            return std::unexpected(std::string(kAskedToEnd));
        }
        ComRef<ICoreWebView2> view;
        // When the controller succeeded but gave no view, E_FAIL stands in the message.
        if (FAILED(*controller->result) || !controller->object ||
            FAILED(controller->object->get_CoreWebView2(view.put())) || !view) {
            return std::unexpected(
                failure("cannot create the web view of " + std::string(spec.label),
                        FAILED(*controller->result) ? *controller->result : E_FAIL));
        }
        // Lives as long as the window, which lives as long as the process.
        auto* page = new WebViewPage(environment->object, controller->object, view);
        if (auto set = page->set_up(shell, core, window, spec.label, spec.page, spec.transparent);
            !set) {
            return std::unexpected(set.error());
        }
        // Handed to the shell only after set_up succeeds.
        shell.set_view(spec.label, page);
    }
    return {};
}

}  // namespace marlowen
