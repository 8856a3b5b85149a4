#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace marlowen {

class HostCore;

// Draws the program's icon into PNG files of the sizes trays ask for, as an icon theme below
// `theme_dir`: hicolor/NxN/apps, or when `doubled` hicolor/NxN@2/apps (twice the pixels, for
// screens of scale 2).
bool write_tray_icons(const std::filesystem::path& theme_dir, bool doubled);

// The tray icon and its menu: a StatusNotifier item where a host for one runs, otherwise the
// XEmbed status icon, whose left click toggles the popup beside it. Lives for the process.
std::expected<void, std::string> create_tray(HostCore& core,
                                             const std::filesystem::path& theme_dir);

// The icon's name in the theme that write_tray_icons writes.
inline constexpr const char* kTrayIconName = "dev.ostravel.marlowen";

}  // namespace marlowen
