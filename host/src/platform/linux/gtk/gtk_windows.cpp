#include "platform/linux/gtk/gtk_windows.hpp"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>

#include "app/host_core.hpp"
#include "app/identity.hpp"
#include "app/window_table.hpp"
#include "platform/linux/gtk/gtk_shell.hpp"
#include "platform/linux/gtk/wk_bridge.hpp"
#include "platform/linux/gtk/wk_pages.hpp"

namespace marlowen {
namespace {

struct WindowHandlers {
    GtkShell* shell;
    std::string_view label;
};

void on_active_changed(GObject*, GParamSpec*, gpointer data) {
    const auto* handlers = static_cast<const WindowHandlers*>(data);
    GtkWindow* window = handlers->shell->window(handlers->label);
    if (window != nullptr && !gtk_window_is_active(window)) {
        handlers->shell->window_deactivated(handlers->label);
    }
}

// GTK would destroy the window while the shell and the bridge still use it.
gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    const auto* handlers = static_cast<const WindowHandlers*>(data);
    handlers->shell->window_close_requested(handlers->label);
    return TRUE;
}

GtkWindow* make_window(const WindowSpec& spec) {
    GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    if (window == nullptr) return nullptr;
    gtk_window_set_title(window, std::string(spec.title).c_str());
    gtk_window_set_role(window, std::string(spec.label).c_str());
    gtk_window_set_decorated(window, spec.framed);
    gtk_window_set_keep_above(window, spec.always_on_top);
    gtk_window_set_skip_taskbar_hint(window, !spec.in_taskbar);
    gtk_window_set_skip_pager_hint(window, !spec.in_taskbar);
    gtk_window_set_accept_focus(window, spec.takes_focus);
    gtk_window_set_focus_on_map(window, spec.takes_focus);
    if (spec.on_all_desktops) gtk_window_stick(window);
    if (spec.centred) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    if (spec.label == kCardLabel) {
        // Floats beside another application's selection like a tooltip would.
        gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_TOOLTIP);
    } else if (spec.label == kPopupLabel) {
        gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
    }
    if (spec.transparent) {
        GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(window));
        if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) {
            gtk_widget_set_visual(GTK_WIDGET(window), visual);
        }
        gtk_widget_set_app_paintable(GTK_WIDGET(window), TRUE);
    }
    fix_size(window, spec.width, spec.height);
    return window;
}

// A page that waits before it loads: for its window to show, or for another page.
struct LaterPage {
    WebKitWebView* view;
    std::string_view page;
};

void load_later_page(const LaterPage& later) {
    if (webkit_web_view_get_uri(later.view) == nullptr) load_page(later.view, later.page);
}

void delete_later_page(gpointer data, GClosure*) { delete static_cast<LaterPage*>(data); }

void load_once_loaded(WebKitWebView* first, WebKitLoadEvent event, gpointer data) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    load_later_page(*static_cast<const LaterPage*>(data));
    g_signal_handlers_disconnect_by_func(first, reinterpret_cast<gpointer>(load_once_loaded), data);
}

void load_after(WebKitWebView* first, WebKitWebView* view, std::string_view page) {
    g_signal_connect_data(first, "load-changed", G_CALLBACK(load_once_loaded),
                          new LaterPage{view, page}, delete_later_page, G_CONNECT_DEFAULT);
}

}  // namespace

std::expected<void, std::string> create_windows(GtkShell& shell) {
    for (const WindowSpec& spec : kWindowTable) {
        GtkWindow* window = make_window(spec);
        if (window == nullptr)
            return std::unexpected("cannot create the window " + std::string(spec.label));
        // Realised, not shown: the native window exists from now on, for the watcher and for
        // the card's focus changes.
        gtk_widget_realize(GTK_WIDGET(window));
        // Wayland compositors manage XWayland's windows their own way: Sway centres a tooltip
        // and gives it the focus. Unmanaged, the card stays where it is put and never takes
        // the focus.
        const bool unmanaged =
            spec.label == kCardLabel && std::getenv("WAYLAND_DISPLAY") != nullptr;
        if (unmanaged) {
            gdk_window_set_override_redirect(gtk_widget_get_window(GTK_WIDGET(window)), TRUE);
        }
        shell.add_window(std::string(spec.label), GtkNative{window, nullptr, 0, unmanaged});
        // Lives as long as the window, which lives as long as the process.
        auto* handlers = new WindowHandlers{&shell, spec.label};
        g_signal_connect(window, "notify::is-active", G_CALLBACK(on_active_changed), handlers);
        g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), handlers);
    }
    return {};
}

std::expected<void, std::string> create_pages(GtkShell& shell, HostCore& core) {
    // The views keep it as long as they live: it ends with the last of them.
    WebKitWebContext* context = make_page_context();
    WebKitSettings* settings = make_page_settings();
    WebKitWebView* first_view = nullptr;
    WebKitWebView* card_view = nullptr;
    for (const WindowSpec& spec : kWindowTable) {
        GtkNative* native = shell.native(spec.label);
        if (native == nullptr)
            return std::unexpected("no window for the page of " + std::string(spec.label));
        WebKitUserContentManager* bridge = make_bridge(core);
        // Related views share the first one's web process, so three pages cost one process.
        auto* view = WEBKIT_WEB_VIEW(
            first_view == nullptr
                ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings,
                               "user-content-manager", bridge, nullptr)
                : g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", first_view, "settings",
                               settings, "user-content-manager", bridge, nullptr));
        g_object_unref(bridge);
        if (view == nullptr)
            return std::unexpected("cannot create the web view of " + std::string(spec.label));
        if (first_view == nullptr) first_view = view;
        if (spec.transparent) {
            const GdkRGBA clear{0, 0, 0, 0};
            webkit_web_view_set_background_color(view, &clear);
        }
        attach_bridge(bridge, view, core, spec.label);
        gtk_container_add(GTK_CONTAINER(native->window), GTK_WIDGET(view));
        gtk_widget_show(GTK_WIDGET(view));
        native->view = view;
        prepare_page(view);
        if (spec.label == kCardLabel) card_view = view;
        if (spec.label == kCardLabel || gtk_widget_get_visible(GTK_WIDGET(native->window))) {
            load_page(view, spec.page);
            continue;
        }
        // A window that is not up yet has its page loaded when it is first asked for (the shell
        // shows it once its page has spoken). Until then the popup waits for the card's page, so
        // that the web process serves the card's first selection first; the welcome page shows
        // on the first run and from the tray only, and most starts never need it.
        if (spec.label == kPopupLabel && card_view != nullptr)
            load_after(card_view, view, spec.page);
    }
    g_object_unref(settings);
    g_object_unref(context);
    shell.follow_compositing();
    return {};
}

void drop_pages(GtkShell& shell) {
    for (const WindowSpec& spec : kWindowTable) {
        GtkNative* native = shell.native(spec.label);
        if (native == nullptr || native->view == nullptr) continue;
        // The window held the view's only reference.
        gtk_container_remove(GTK_CONTAINER(native->window), GTK_WIDGET(native->view));
        native->view = nullptr;
    }
}

unsigned long card_window_xid(GtkShell& shell) {
    GtkWindow* card = shell.window(kCardLabel);
    if (card == nullptr) return 0;
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(card));
    if (gdk_window == nullptr || !GDK_IS_X11_WINDOW(gdk_window)) return 0;
    return gdk_x11_window_get_xid(gdk_window);
}

}  // namespace marlowen
