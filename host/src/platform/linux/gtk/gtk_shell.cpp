#include "platform/linux/gtk/gtk_shell.hpp"

#include <gdk/gdkx.h>
#include <glib.h>
#include <malloc.h>

#include <cmath>

#include "app/identity.hpp"
#include "app/page_bridge.hpp"
#include "app/window_table.hpp"
#include "platform/linux/gtk/gtk_main_thread.hpp"
#include "platform/linux/gtk/wk_bridge.hpp"
#include "platform/linux/gtk/wk_pages.hpp"
#include "platform/linux/posix/page_out.hpp"
#include "platform/linux/x11/x11_support.hpp"

namespace marlowen {
namespace {

Rect physical(const GdkRectangle& logical, int scale) {
    return Rect{static_cast<double>(logical.x) * scale, static_cast<double>(logical.y) * scale,
                static_cast<double>(logical.width) * scale,
                static_cast<double>(logical.height) * scale};
}

Monitor monitor_of(GdkMonitor* monitor) {
    GdkRectangle geometry;
    GdkRectangle work_area;
    gdk_monitor_get_geometry(monitor, &geometry);
    gdk_monitor_get_workarea(monitor, &work_area);
    // On X11 the scale is the display's one, and GDK's geometry is in its logical pixels.
    const int scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
    return Monitor{physical(geometry, scale), physical(work_area, scale),
                   static_cast<double>(scale)};
}

int window_scale(GtkWindow* window) {
    return std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window)));
}

// The display's X connection; nothing under another GDK backend.
Display* x_display(GdkDisplay* display) {
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return nullptr;
    return gdk_x11_display_get_xdisplay(display);
}

std::optional<std::filesystem::path> xdg_dir(const char* dir) {
    if (dir == nullptr || *dir == '\0') return std::nullopt;
    return std::filesystem::path(dir);
}

}  // namespace

void fix_size(GtkWindow* window, int width, int height) {
    // Equal minimum and maximum sizes keep the user from resizing the window, while the program
    // still can: GTK sizes a window that is not resizable to its content, and a web view's
    // content is as large as the view itself.
    GdkGeometry hints{};
    hints.min_width = hints.max_width = width;
    hints.min_height = hints.max_height = height;
    gtk_window_set_geometry_hints(
        window, nullptr, &hints,
        static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
    gtk_window_resize(window, width, height);
}

void present_now(GtkWindow* window) {
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
    guint32 time = GDK_CURRENT_TIME;
    if (gdk_window != nullptr && GDK_IS_X11_WINDOW(gdk_window)) {
        time = gdk_x11_get_server_time(gdk_window);
    }
    gtk_window_present_with_time(window, time);
}

GtkWindow* GtkShell::window(std::string_view label) {
    GtkNative* handles = native(label);
    return handles != nullptr ? handles->window : nullptr;
}

std::optional<bool> GtkShell::is_visible(std::string_view label) {
    GtkWindow* w = window(label);
    if (w == nullptr) return std::nullopt;
    return gtk_widget_get_visible(GTK_WIDGET(w)) != FALSE;
}

void GtkShell::make_pages_later(std::function<void()> make, std::function<void()> drop,
                                std::chrono::seconds quiet) {
    m_make_pages = std::move(make);
    m_drop_pages = std::move(drop);
    m_quiet = quiet;
}

void GtkShell::make_pages_now() {
    quiet_ends();
    if (m_pages_up || !m_make_pages) return;
    m_pages_up = true;
    if (m_release_gate) m_release_gate();
    m_make_pages();
    give_back_heap_soon();
    // Made for no window (at start-up, or for a selection that shows nothing): they wait for one
    // as after a hide.
    quiet_begins();
}

void GtkShell::quiet_begins() {
    if (!m_pages_up || !m_drop_pages || m_quiet_source != 0 || !m_waiting_shows.empty()) return;
    if (!every_window_hidden()) return;
    m_quiet_source = g_timeout_add_seconds(
        static_cast<guint>(m_quiet.count()),
        [](gpointer data) -> gboolean {
            auto* shell = static_cast<GtkShell*>(data);
            shell->m_quiet_source = 0;
            shell->drop_pages();
            return G_SOURCE_REMOVE;
        },
        this);
}

void GtkShell::quiet_ends() {
    if (m_quiet_source == 0) return;
    g_source_remove(m_quiet_source);
    m_quiet_source = 0;
}

void GtkShell::drop_pages() {
    if (!every_window_hidden()) return;
    m_pages_up = false;
    m_drop_pages();
    pages_gone();
    give_back_heap_soon();
}

void GtkShell::event_held(std::string_view label, std::string_view event,
                          const std::string& payload_json) {
    // The card's page answers a selection; every other event waits for its page to come for
    // its own reason, and a page that comes reads the state afresh anyway.
    if (m_pages_up || label != kCardLabel || event != "selection") return;
    if (m_selection_gate && !m_selection_gate(payload_json)) {
        // What the answer took is given back with the heap, as after a hide.
        give_back_heap_soon();
        return;
    }
    make_pages_now();
}

bool GtkShell::show_when_ready(std::string_view label, bool focus) {
    // The card is shown by its own page, which has spoken by then.
    if (label == kCardLabel || page_has_spoken(label)) return false;
    quiet_ends();
    // A page not loaded yet (the welcome's, which most starts never need) loads now that its
    // window is asked for.
    const GtkNative* found = native(label);
    const WindowSpec* spec = window_spec(label);
    if (found != nullptr && found->view != nullptr && spec != nullptr &&
        webkit_web_view_get_uri(found->view) == nullptr) {
        load_page(found->view, spec->page);
    }
    for (WaitingShow& waiting : m_waiting_shows) {
        if (waiting.label != label) continue;
        waiting.focus = waiting.focus || focus;
        return true;
    }
    m_waiting_shows.push_back({std::string(label), focus});
    if (m_waiting_source == 0) {
        // Longer than a page takes to load on a busy machine; a page that fails to speak still
        // gets its window.
        constexpr guint kLongestWaitMs = 3000;
        m_waiting_source = g_timeout_add(
            kLongestWaitMs,
            [](gpointer data) -> gboolean {
                auto* shell = static_cast<GtkShell*>(data);
                shell->m_waiting_source = 0;
                shell->show_all_waiting();
                return G_SOURCE_REMOVE;
            },
            this);
    }
    return true;
}

void GtkShell::show_now(std::string_view label, bool focus) {
    GtkWindow* w = window(label);
    if (w == nullptr) return;
    gtk_widget_show(GTK_WIDGET(w));
    if (focus) present_now(w);
}

void GtkShell::show_all_waiting() {
    const std::vector<WaitingShow> waiting = std::move(m_waiting_shows);
    m_waiting_shows.clear();
    for (const WaitingShow& show : waiting) show_now(show.label, show.focus);
}

void GtkShell::page_ready(std::string_view label) {
    for (auto it = m_waiting_shows.begin(); it != m_waiting_shows.end(); ++it) {
        if (it->label != label) continue;
        const WaitingShow show = *it;
        m_waiting_shows.erase(it);
        show_now(show.label, show.focus);
        break;
    }
    if (m_waiting_shows.empty() && m_waiting_source != 0) {
        g_source_remove(m_waiting_source);
        m_waiting_source = 0;
    }
}

bool GtkShell::show(std::string_view label) {
    GtkWindow* w = window(label);
    if (w == nullptr) return false;
    make_pages_now();
    if (show_when_ready(label, false)) return true;
    gtk_widget_show(GTK_WIDGET(w));
    return true;
}

bool GtkShell::hide(std::string_view label) {
    GtkWindow* w = window(label);
    if (w == nullptr) return false;
    std::erase_if(m_waiting_shows,
                  [label](const WaitingShow& show) { return show.label == label; });
    gtk_widget_hide(GTK_WIDGET(w));
    give_back_heap_soon();
    quiet_begins();
    return true;
}

GtkShell::~GtkShell() {
    if (m_heap_source != 0) g_source_remove(m_heap_source);
    if (m_waiting_source != 0) g_source_remove(m_waiting_source);
    quiet_ends();
}

void GtkShell::give_back_heap_soon() {
    // The C library keeps freed memory for later use; a program that spends its days waiting for
    // a selection is better off returning it. Trimming walks the whole heap: once a few seconds
    // after a hide, however many hides come meanwhile.
    constexpr guint kTrimDelaySeconds = 5;
    if (m_heap_source != 0) return;
    m_heap_source = g_timeout_add_seconds(
        kTrimDelaySeconds,
        [](gpointer data) -> gboolean {
            auto* shell = static_cast<GtkShell*>(data);
            shell->m_heap_source = 0;
            // With the pages away, the script context that answered selections meanwhile goes
            // too, and the program waits with a fraction of the code it ran: the rest of the
            // engine's libraries need not stay in its memory.
            const bool away = !shell->m_pages_up;
            if (away && shell->m_release_gate) shell->m_release_gate();
            malloc_trim(0);
            if (away) page_out_file_mappings();
            return G_SOURCE_REMOVE;
        },
        this);
}

bool GtkShell::focus(std::string_view label) {
    GtkWindow* w = window(label);
    if (w == nullptr) return false;
    make_pages_now();
    if (show_when_ready(label, true)) return true;
    present_now(w);
    return true;
}

bool GtkShell::center(std::string_view label) {
    GtkWindow* w = window(label);
    if (w == nullptr) return false;
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w));
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(w));
    GdkMonitor* monitor = gdk_window != nullptr
                              ? gdk_display_get_monitor_at_window(display, gdk_window)
                              : gdk_display_get_primary_monitor(display);
    if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
    if (monitor == nullptr) return false;
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    int width = 0;
    int height = 0;
    gtk_window_get_size(w, &width, &height);
    gtk_window_move(w, area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
    return true;
}

bool GtkShell::set_logical_size(std::string_view label, double w, double h) {
    GtkWindow* window = this->window(label);
    if (window == nullptr) return false;
    const int width = std::max(1, to_pixel(w));
    const int height = std::max(1, to_pixel(h));
    fix_size(window, width, height);
    return true;
}

bool GtkShell::set_logical_position(std::string_view label, double x, double y) {
    GtkWindow* w = window(label);
    if (w == nullptr) return false;
    move_window(label, w, to_pixel(x), to_pixel(y));
    return true;
}

bool GtkShell::set_physical_position(std::string_view label, std::int32_t x, std::int32_t y) {
    GtkWindow* w = window(label);
    if (w == nullptr) return false;
    const double scale = window_scale(w);
    move_window(label, w, to_pixel(x / scale), to_pixel(y / scale));
    return true;
}

void GtkShell::move_window(std::string_view label, GtkWindow* w, int x, int y) {
    gtk_window_move(w, x, y);
    // GTK applies a move of a hidden window when it maps it, from where it believes the window
    // stands; nobody tells it where an unmanaged window stands, so after a hide it may keep the
    // old place (the pill showing where the card stood). The native window is moved as well.
    const GtkNative* found = native(label);
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(w));
    if (found != nullptr && found->unmanaged && gdk_window != nullptr) {
        gdk_window_move(gdk_window, x, y);
    }
}

std::optional<Size> GtkShell::physical_size(std::string_view label) {
    GtkWindow* w = window(label);
    if (w == nullptr) return std::nullopt;
    int width = 0;
    int height = 0;
    gtk_window_get_size(w, &width, &height);
    const double scale = window_scale(w);
    return Size{width * scale, height * scale};
}

std::optional<Monitor> GtkShell::window_monitor(std::string_view label) {
    GtkWindow* w = window(label);
    if (w == nullptr) return std::nullopt;
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(w));
    if (gdk_window == nullptr) return std::nullopt;
    GdkMonitor* monitor =
        gdk_display_get_monitor_at_window(gtk_widget_get_display(GTK_WIDGET(w)), gdk_window);
    if (monitor == nullptr) return std::nullopt;
    return monitor_of(monitor);
}

bool GtkShell::set_activatable(std::string_view label, bool activatable) {
    GtkWindow* w = window(label);
    if (w == nullptr || gtk_widget_get_window(GTK_WIDGET(w)) == nullptr) return false;
    gtk_window_set_accept_focus(w, activatable);
    gtk_window_set_focus_on_map(w, activatable);
    return true;
}

bool GtkShell::show_on_top_without_activation(std::string_view label) {
    GtkWindow* w = window(label);
    if (w == nullptr) return false;
    make_pages_now();
    gtk_window_set_keep_above(w, TRUE);
    gtk_widget_show(GTK_WIDGET(w));
    if (GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(w))) gdk_window_raise(gdk_window);
    return true;
}

// What the window manager says is active: without one that says so, the keyboard is left to
// whatever the desktop does.
std::optional<SystemWindow> GtkShell::active_window() {
    GdkDisplay* display = gdk_display_get_default();
    Display* x = x_display(display);
    if (x == nullptr) return std::nullopt;
    gdk_x11_display_error_trap_push(display);
    const auto active =
        x11::read_cardinal(x, DefaultRootWindow(x),
                           gdk_x11_get_xatom_by_name_for_display(display, "_NET_ACTIVE_WINDOW"));
    gdk_x11_display_error_trap_pop_ignored(display);
    if (!active || *active == None) return std::nullopt;
    return SystemWindow{*active};
}

std::optional<SystemWindow> GtkShell::system_window(std::string_view label) {
    GtkWindow* w = window(label);
    GdkWindow* gdk_window = w != nullptr ? gtk_widget_get_window(GTK_WIDGET(w)) : nullptr;
    if (gdk_window == nullptr || !GDK_IS_X11_WINDOW(gdk_window)) return std::nullopt;
    return SystemWindow{gdk_x11_window_get_xid(gdk_window)};
}

bool GtkShell::activate_window(SystemWindow window) {
    GdkDisplay* display = gdk_display_get_default();
    Display* x = x_display(display);
    if (x == nullptr) return false;
    gdk_x11_display_error_trap_push(display);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(x, static_cast<Window>(window), &attributes) == 0) {
        gdk_x11_display_error_trap_pop_ignored(display);
        return false;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<Window>(window);
    event.xclient.message_type =
        gdk_x11_get_xatom_by_name_for_display(display, "_NET_ACTIVE_WINDOW");
    event.xclient.format = 32;
    // Asked as a pager asks, on the user's behalf, with the time of the user's last key or
    // click in this program (the Escape that closed the card): a window manager's
    // focus-stealing prevention lets it through.
    event.xclient.data.l[0] = 2;
    event.xclient.data.l[1] = static_cast<long>(gdk_x11_display_get_user_time(display));
    XSendEvent(x, DefaultRootWindow(x), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    return gdk_x11_display_error_trap_pop(display) == 0;
}

void GtkShell::post_to_main(std::function<void()> task) { marlowen::post_to_main(std::move(task)); }

void GtkShell::deliver_to_view(GtkNative& native, const std::string& event,
                               const std::string& payload_json) {
    if (native.view == nullptr) return;
    post_to_page(native.view, event_message(event, payload_json));
}

std::vector<Monitor> GtkShell::monitors() {
    std::vector<Monitor> list;
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return list;
    const int count = gdk_display_get_n_monitors(display);
    for (int i = 0; i < count; ++i) {
        if (GdkMonitor* monitor = gdk_display_get_monitor(display, i)) {
            list.push_back(monitor_of(monitor));
        }
    }
    return list;
}

std::optional<Monitor> GtkShell::primary_monitor() {
    // The primary monitor is the one that holds the screen's origin.
    for (const Monitor& monitor : monitors()) {
        const Rect& b = monitor.bounds;
        if (b.x <= 0 && 0 < b.x + b.w && b.y <= 0 && 0 < b.y + b.h) return monitor;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> GtkShell::roaming_data_dir() {
    return xdg_dir(g_get_user_config_dir());
}

std::optional<std::filesystem::path> GtkShell::local_data_dir() {
    return xdg_dir(g_get_user_data_dir());
}

void GtkShell::exit(int status) {
    m_exit_status = status;
    // Whatever is still on its way to a page (the quit's own reply, a synchronisation's events)
    // is dropped: the threads that send them are joined after the loop, on their way out.
    end_main_tasks();
    gtk_main_quit();
}

}  // namespace marlowen
