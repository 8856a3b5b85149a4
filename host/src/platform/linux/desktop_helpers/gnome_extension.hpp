#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace marlowen {

class Files;

// The GNOME Shell helper that lends the program what a Wayland client cannot see: where the
// pointer is and which program has the focus.
inline constexpr std::string_view kGnomeExtensionUuid = "marlowen@ostravel.dev";

// GNOME Shell's major version from its ShellVersion ("43.9", "45.rc"); nothing when there is
// none.
std::optional<int> gnome_shell_major(std::string_view version);

// The helper's files for that shell, by name: GNOME 45 loads extensions as modules, older
// shells through `imports`; both run the same logic.
std::vector<std::pair<std::string, std::string>> gnome_extension_files(int shell_major);

// Writes the helper into `extensions_dir` (the user's gnome-shell/extensions folder), over an
// older copy; the reason on failure.
std::expected<void, std::string> write_gnome_extension(Files& files,
                                                       const std::filesystem::path& extensions_dir,
                                                       int shell_major);

}  // namespace marlowen
