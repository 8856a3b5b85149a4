#include <cmath>

#include "app/identity.hpp"
#include "platform/linux/gtk/gtk_shell.hpp"

namespace marlowen {
namespace {

// The class the card's page drops its clear margin for, and paints its background.
constexpr const char* kMarkOpaque = "document.documentElement.classList.toggle('et-opaque', true)";
constexpr const char* kMarkClear = "document.documentElement.classList.toggle('et-opaque', false)";

// A rounded rectangle as rows of pixels: the X Shape extension takes rectangles only. A pixel
// belongs to the window when its centre lies inside the rounded outline.
cairo_region_t* rounded_region(int width, int height, double radius) {
    cairo_region_t* region = cairo_region_create();
    const double r = std::min(radius, std::min(width, height) / 2.0);
    const int corner_rows = static_cast<int>(std::ceil(r));
    for (int y = 0; y < height; ++y) {
        int inset = 0;
        const int from_edge = std::min(y, height - 1 - y);
        if (from_edge < corner_rows) {
            const double dy = r - (from_edge + 0.5);
            inset =
                static_cast<int>(std::ceil(r - std::sqrt(std::max(0.0, r * r - dy * dy)) - 0.5));
        }
        const cairo_rectangle_int_t row{inset, y, width - 2 * inset, 1};
        if (row.width > 0) cairo_region_union_rectangle(region, &row);
    }
    return region;
}

void cut_corners(GtkWindow* window, int width, int height, double radius) {
    if (width <= 0 || height <= 0) return;
    cairo_region_t* region = rounded_region(width, height, radius);
    gtk_widget_shape_combine_region(GTK_WIDGET(window), region);
    cairo_region_destroy(region);
}

}  // namespace

bool GtkShell::shows_clear_pixels(std::string_view) { return m_composited; }

void GtkShell::set_corner_radius(std::string_view label, double radius) {
    GtkNative* handles = native(label);
    if (handles == nullptr || handles->corner_radius == radius) return;
    handles->corner_radius = radius;
    apply_compositing(label);
}

void GtkShell::follow_compositing() {
    GdkScreen* screen = gdk_screen_get_default();
    GtkNative* card = native(kCardLabel);
    if (screen == nullptr || card == nullptr || card->view == nullptr) return;
    // The screen and the window are followed once; each new view of the card's page anew.
    if (!m_following_compositing) {
        m_following_compositing = true;
        m_composited = gdk_screen_is_composited(screen) != FALSE;
        g_signal_connect(screen, "composited-changed", G_CALLBACK(on_composited_changed), this);
        g_signal_connect(card->window, "size-allocate", G_CALLBACK(on_card_allocated), this);
    }
    g_signal_connect(card->view, "load-changed", G_CALLBACK(on_card_loaded), this);
    apply_compositing(kCardLabel);
}

void GtkShell::apply_compositing(std::string_view label) {
    GtkNative* handles = native(label);
    if (handles == nullptr || handles->view == nullptr) return;
    webkit_web_view_evaluate_javascript(handles->view, m_composited ? kMarkClear : kMarkOpaque, -1,
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
    if (m_composited || handles->corner_radius <= 0) {
        gtk_widget_shape_combine_region(GTK_WIDGET(handles->window), nullptr);
        return;
    }
    int width = 0;
    int height = 0;
    gtk_window_get_size(handles->window, &width, &height);
    cut_corners(handles->window, width, height, handles->corner_radius);
}

void GtkShell::on_composited_changed(GdkScreen* screen, gpointer data) {
    auto* shell = static_cast<GtkShell*>(data);
    shell->m_composited = gdk_screen_is_composited(screen) != FALSE;
    // The page's margin changes with the class, and it asks for its new size itself.
    shell->apply_compositing(kCardLabel);
}

void GtkShell::on_card_allocated(GtkWidget* window, GdkRectangle* allocation, gpointer data) {
    auto* shell = static_cast<GtkShell*>(data);
    GtkNative* card = shell->native(kCardLabel);
    if (shell->m_composited || card == nullptr || card->corner_radius <= 0) return;
    cut_corners(GTK_WINDOW(window), allocation->width, allocation->height, card->corner_radius);
}

void GtkShell::on_card_loaded(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    // A page that loads anew starts without the class.
    if (event == WEBKIT_LOAD_FINISHED) static_cast<GtkShell*>(data)->apply_compositing(kCardLabel);
}

}  // namespace marlowen
