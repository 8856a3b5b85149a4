// For the benchmarks: the web engine's own cost. One window with one web view, made with the
// program's own context and view settings, showing a page of one word; it runs until killed.
// Measured the way the program is, it tells how much of the program's memory the engine needs
// before any page of ours is loaded.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>

#include "platform/linux/gtk/wk_pages.hpp"

int main(int argc, char** argv) {
    marlowen::keep_script_engine_small();
    if (!gtk_init_check(&argc, &argv)) {
        std::fputs("webkit_floor needs an X11 display\n", stderr);
        return 1;
    }
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "webkit_floor");
    gtk_window_set_default_size(GTK_WINDOW(window), 400, 300);
    WebKitWebContext* context = marlowen::make_page_context();
    WebKitSettings* settings = marlowen::make_page_settings();
    GtkWidget* view = GTK_WIDGET(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings, nullptr));
    g_object_unref(settings);
    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<!doctype html><p>floor</p>", nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
