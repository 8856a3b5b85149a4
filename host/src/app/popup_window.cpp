/*
 * Opens the popup and the welcome window through the shell, and does nothing when the window was
 * never made. open_popup sets the page and announces the view before it places the popup, then
 * shows it and gives it the focus.
 */
#include "app/popup_window.hpp"

#include <string>

#include "app/app_state.hpp"
#include "app/identity.hpp"
#include "app/placement.hpp"
#include "base/shell.hpp"

namespace marlowen {

void open_popup(Shell& shell, PopupView& popup_view, std::string_view view,
                const std::optional<Rect>& tray) {
    if (!shell.window_exists(kPopupLabel)) return;
    popup_view.set(popup_page_for(view));
    shell.emit_all("popup-view", Json(std::string(view)));
    if (tray) {
        auto monitor = shell.window_monitor(kPopupLabel);
        // When the shell cannot tell the popup's monitor, the popup is placed against the primary
        // monitor instead.
        if (!monitor) monitor = shell.primary_monitor();
        const PhysicalPoint at = popup_position(*tray, shell.physical_size(kPopupLabel), monitor);
        shell.set_physical_position(kPopupLabel, at.x, at.y);
    } else {
        shell.center(kPopupLabel);
    }
    shell.show(kPopupLabel);
    shell.focus(kPopupLabel);
}

void show_welcome(Shell& shell) {
    if (!shell.window_exists(kWelcomeLabel)) return;
    shell.show(kWelcomeLabel);
    shell.focus(kWelcomeLabel);
}

}  // namespace marlowen
