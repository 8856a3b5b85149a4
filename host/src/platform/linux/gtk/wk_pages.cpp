#include "platform/linux/gtk/wk_pages.hpp"

#include <libsoup/soup.h>

#include <string>

#include "app/page_origin.hpp"
#include "pages/embedded_pages.hpp"

namespace marlowen {
namespace {

const std::string kOriginSlash = std::string(kPageOrigin) + "/";

void refuse(WebKitURISchemeRequest* request) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such page");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

void serve(WebKitURISchemeRequest* request, gpointer) {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const char* path = webkit_uri_scheme_request_get_path(request);
    if (uri == nullptr || path == nullptr || !std::string_view(uri).starts_with(kOriginSlash) ||
        *path != '/') {
        refuse(request);
        return;
    }
    const std::string_view name = std::string_view(path).substr(1);
    auto bytes = page_bytes(name);
    if (!bytes) {
        refuse(request);
        return;
    }
    auto* held = new std::string(std::move(*bytes));
    GBytes* data = g_bytes_new_with_free_func(
        held->data(), held->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, held);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(data)));
    const std::string media_type(page_media_type(name));
    webkit_uri_scheme_response_set_content_type(response, media_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Security-Policy",
                                content_security_policy(kPageOrigin).c_str());
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
    // Headers replace the response's own type, and with nosniff a script without its type is
    // never run: say it here too.
    soup_message_headers_append(headers, "Content-Type", media_type.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(data);
}

bool on_own_origin(const char* uri) { return uri != nullptr && on_origin(uri, kPageOrigin); }

gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                       WebKitPolicyDecisionType type, gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(navigation);
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    if (on_own_origin(webkit_uri_request_get_uri(request))) {
        webkit_policy_decision_use(decision);
    } else {
        webkit_policy_decision_ignore(decision);
    }
    return TRUE;
}

GtkWidget* refuse_new_view(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

gboolean no_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                         gpointer) {
    return TRUE;
}

}  // namespace

void keep_script_engine_small() {
    // The pages run a few small functions now and then. The engine's optimising compilers never
    // pay for themselves on them, yet their code and what they compile stay in the web process
    // and grow with every use; the interpreter and the baseline compiler are quick enough. A
    // value the user set is kept.
    g_setenv("JSC_useDFGJIT", "false", FALSE);
}

WebKitWebContext* make_page_context() {
    // By default the web process gives back memory only when the whole machine runs short.
    // The pages need some 20 MB of their own: past a third of this limit the process collects
    // its garbage and drops its caches, checking every few seconds.
    constexpr guint kPagesMemoryLimitMb = 64;
    constexpr double kPressurePollSeconds = 5.0;
    WebKitMemoryPressureSettings* pressure = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(pressure, kPagesMemoryLimitMb);
    webkit_memory_pressure_settings_set_poll_interval(pressure, kPressurePollSeconds);
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
    auto* context =
        WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                        "memory-pressure-settings", pressure, nullptr));
    webkit_memory_pressure_settings_free(pressure);
    g_object_unref(data);
    // The pages are small and few: keep the smallest caches.
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    const std::string scheme(kPageScheme);
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    return context;
}

WebKitSettings* make_page_settings() {
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    // Three small pages need no GPU, and a software renderer keeps the web process small.
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    return settings;
}

void prepare_page(WebKitWebView* view) {
    g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), nullptr);
    g_signal_connect(view, "create", G_CALLBACK(refuse_new_view), nullptr);
    g_signal_connect(view, "context-menu", G_CALLBACK(no_context_menu), nullptr);
}

void load_page(WebKitWebView* view, std::string_view page) {
    const std::string uri = kOriginSlash + std::string(page);
    webkit_web_view_load_uri(view, uri.c_str());
}

bool shows_own_page(WebKitWebView* view) { return on_own_origin(webkit_web_view_get_uri(view)); }

}  // namespace marlowen
