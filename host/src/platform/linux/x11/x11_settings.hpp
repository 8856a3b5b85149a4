#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace marlowen::x11 {

// GTK's own double-click time when no settings daemon says otherwise.
inline constexpr std::chrono::milliseconds kDefaultDoubleClickTime{400};

// One integer setting from an XSETTINGS property (the desktop settings that GTK programs
// follow). Nothing when the data is malformed or holds no integer of that name.
std::optional<std::int32_t> xsettings_integer(std::span<const unsigned char> data,
                                              std::string_view name);

// The desktop's double-click time as GTK programs see it (Net/DoubleClickTime), read now.
std::chrono::milliseconds desktop_double_click_time(Display* display);

}  // namespace marlowen::x11
