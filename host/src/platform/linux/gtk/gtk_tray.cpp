/*
 * Draws the tray icon's PNGs into a hicolor folder under a theme directory, builds the tray menu
 * from kTrayMenu, and shows the tray in one of two ways. When a StatusNotifierWatcher owns its
 * name on the session bus, an app indicator carries the menu; otherwise a GtkStatusIcon does. A
 * left click on that icon passes its rectangle to tray_icon_clicked in physical pixels, and a
 * right-click request opens the menu at the pointer. create_tray loads kTrayIconName from the
 * theme directory that write_tray_icons fills.
 */
#include "platform/linux/gtk/gtk_tray.hpp"

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <array>
#include <cmath>

#include "app/host_core.hpp"
#include "app/identity.hpp"
#include "app/tray_icon_image.hpp"
#include "app/tray_menu.hpp"

namespace marlowen {
namespace {

// An icon drawn by an earlier start of the same version is used as it is: drawing and encoding
// them all again would add some 20 ms to every start. Each is written whole, under a temporary
// name, so that an interrupted start never leaves half an image behind.
bool write_icon(const std::filesystem::path& file, int pixels) {
    std::error_code error;
    // A missing file sets the error, and file_size then returns the unsigned form of -1, which is
    // above zero, so only the error check rejects it. An empty file is drawn again.
    if (std::filesystem::file_size(file, error) > 0 && !error) return true;
    // A failure here is not checked; it shows up as a failed save below.
    std::filesystem::create_directories(file.parent_path(), error);
    IconImage image = draw_tray_icon_image(pixels);
    if (image.size <= 0) return false;
    // The pixbuf borrows image.rgba without a destroy function, so image must outlive it, which
    // holds until the unref below. The row stride is four bytes per RGBA pixel: a 16-pixel icon
    // has 64-byte rows.
    GdkPixbuf* pixbuf =
        gdk_pixbuf_new_from_data(image.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, image.size,
                                 image.size, image.size * 4, nullptr, nullptr);
    if (pixbuf == nullptr) return false;
    // The final name appears only through the rename; a failed save leaves any existing complete
    // file untouched.
    const std::filesystem::path partial = file.string() + ".partial";
    const bool written = gdk_pixbuf_save(pixbuf, partial.c_str(), "png", nullptr, nullptr) != FALSE;
    g_object_unref(pixbuf);
    if (written) std::filesystem::rename(partial, file, error);
    return written && !error;
}

struct MenuAction {
    HostCore* core;
    std::string id;
};

// The data is the MenuAction bound to this item in make_menu, holding the core and the entry's id.
void on_menu_item(GtkMenuItem*, gpointer data) {
    auto* action = static_cast<MenuAction*>(data);
    tray_menu_selected(*action->core, action->id);
}

// An entry with an empty id becomes a separator with no handler.
GtkWidget* make_menu(HostCore& core) {
    GtkWidget* menu = gtk_menu_new();
    for (const TrayEntry& entry : kTrayMenu) {
        GtkWidget* item = entry.id.empty()
                              ? gtk_separator_menu_item_new()
                              : gtk_menu_item_new_with_label(std::string(entry.label).c_str());
        if (!entry.id.empty()) {
            // Lives as long as the menu, which lives as long as the process.
            auto* action = new MenuAction{&core, std::string(entry.id)};
            g_signal_connect(item, "activate", G_CALLBACK(on_menu_item), action);
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    }
    gtk_widget_show_all(menu);
    return menu;
}

// Any failure (no session bus, no reply within 1000 ms, the name unowned) gives false, and the
// tray falls back to the status icon.
bool status_notifier_host_runs() {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (bus == nullptr) return false;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", "org.kde.StatusNotifierWatcher"),
        G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
    gboolean owned = FALSE;
    if (reply != nullptr) {
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
    }
    g_object_unref(bus);
    return owned != FALSE;
}

struct StatusIconState {
    HostCore* core;
    GtkWidget* menu;
};

G_GNUC_BEGIN_IGNORE_DEPRECATIONS

// The left button acts when it is released; its press is kept from the default handler, which
// would act on the press.
gboolean on_icon_press(GtkStatusIcon*, GdkEventButton* event, gpointer) {
    // Returning TRUE for button 1 stops the default handler; every other button goes on to it.
    return event->button == 1 ? TRUE : FALSE;
}

gboolean on_icon_release(GtkStatusIcon* icon, GdkEventButton* event, gpointer data) {
    if (event->button != 1) return FALSE;
    auto* state = static_cast<StatusIconState*>(data);
    GdkRectangle area{};
    GdkScreen* screen = nullptr;
    GtkOrientation orientation;
    if (!gtk_status_icon_get_geometry(icon, &screen, &area, &orientation)) {
        // Without its place the popup opens at the pointer.
        area = GdkRectangle{static_cast<int>(event->x_root), static_cast<int>(event->y_root), 1, 1};
    }
    // GDK's coordinates are logical; the popup's placement takes the icon in physical pixels.
    const double scale = std::max(1, gdk_window_get_scale_factor(event->window));
    // With scale 2, an icon at logical (100, 40) of size 24 becomes (200, 80) of size 48.
    tray_icon_clicked(*state->core, Rect{area.x * scale, area.y * scale, area.width * scale,
                                         area.height * scale});
    return TRUE;
}

// Emitted for the context-menu request, usually the right button.
void on_icon_menu(GtkStatusIcon*, guint, guint, gpointer data) {
    auto* state = static_cast<StatusIconState*>(data);
    gtk_menu_popup_at_pointer(GTK_MENU(state->menu), nullptr);
}

void create_status_icon(HostCore& core, GtkWidget* menu) {
    GtkStatusIcon* icon = gtk_status_icon_new_from_icon_name(kTrayIconName);
    gtk_status_icon_set_name(icon, std::string(kIdentifier).c_str());
    gtk_status_icon_set_title(icon, std::string(kProductName).c_str());
    gtk_status_icon_set_tooltip_text(icon, std::string(kTrayTooltip).c_str());
    auto* state = new StatusIconState{&core, menu};
    g_signal_connect(icon, "button-press-event", G_CALLBACK(on_icon_press), state);
    g_signal_connect(icon, "button-release-event", G_CALLBACK(on_icon_release), state);
    g_signal_connect(icon, "popup-menu", G_CALLBACK(on_icon_menu), state);
    gtk_status_icon_set_visible(icon, TRUE);
}

G_GNUC_END_IGNORE_DEPRECATIONS

}  // namespace

bool write_tray_icons(const std::filesystem::path& theme_dir, bool doubled) {
    // With doubled, size 22 goes to folder "22x22@2" at 44 pixels.
    constexpr std::array kSizes = {16, 22, 24, 32, 36, 48, 64, 96, 128};
    const std::string name = std::string(kTrayIconName) + ".png";
    bool all = true;
    for (int size : kSizes) {
        std::string dir = std::to_string(size) + "x" + std::to_string(size);
        if (doubled) dir += "@2";
        // write_icon comes before `&& all`, so every size is still written after an earlier one
        // fails.
        all = write_icon(theme_dir / "hicolor" / dir / "apps" / name, doubled ? size * 2 : size) &&
              all;
    }
    return all;
}

std::expected<void, std::string> create_tray(HostCore& core,
                                             const std::filesystem::path& theme_dir) {
    gtk_icon_theme_append_search_path(gtk_icon_theme_get_default(), theme_dir.c_str());
    GtkWidget* menu = make_menu(core);
    if (menu == nullptr) return std::unexpected(std::string("cannot create the tray menu"));
    // The indicator path needs a watcher to show anything; without one, the status icon is used
    // instead.
    if (status_notifier_host_runs()) {
        AppIndicator* indicator = app_indicator_new_with_path(
            std::string(kIdentifier).c_str(), kTrayIconName,
            APP_INDICATOR_CATEGORY_APPLICATION_STATUS, theme_dir.c_str());
        // Only the indicator's creation can fail here; the fallback path reports no error.
        if (indicator == nullptr)
            return std::unexpected(std::string("cannot create the tray icon"));
        app_indicator_set_title(indicator, std::string(kTrayTooltip).c_str());
        app_indicator_set_menu(indicator, GTK_MENU(menu));
        app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
    } else {
        create_status_icon(core, menu);
    }
    return {};
}

}  // namespace marlowen
