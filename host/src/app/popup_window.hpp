#pragma once

#include <optional>
#include <string_view>

#include "base/geometry.hpp"

namespace marlowen {

class PopupView;
class Shell;

// Opens the popup in the view named by `view` ("settings" exactly, else the main view): beside
// the tray icon when its rectangle (physical pixels) is given, centred otherwise; then shows it
// and gives it the focus. Every window announces `view` as it was given.
void open_popup(Shell& shell, PopupView& popup_view, std::string_view view,
                const std::optional<Rect>& tray);

void show_welcome(Shell& shell);

}  // namespace marlowen
