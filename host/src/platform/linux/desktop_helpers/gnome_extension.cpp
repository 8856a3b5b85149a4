/*
 * Produces the GNOME Shell extension's files and writes them into an extensions directory. The
 * shell's major version picks the module format for 45 and later or the legacy format before it,
 * and sets the metadata's list of accepted shell versions. The shared logic script is the same in
 * both formats, with an export line appended for modules.
 */
#include "platform/linux/desktop_helpers/gnome_extension.hpp"

#include <charconv>

#include "app/identity.hpp"
#include "base/files.hpp"
#include "base/json.hpp"
#include "platform/linux/gnome_extension_sources.hpp"

namespace marlowen {
namespace {

// The first shell that loads extensions as modules only.
constexpr int kModuleShell = 45;
// The releases each format is declared for. GNOME refuses an extension that does not name the
// running release, so the module format names every release up to a generous bound.
constexpr int kOldestShell = 43;
constexpr int kNewestShell = 60;

// Shell 44 gives "43" and "44"; shell 47 gives "45" to "60"; shell 63 gives "45" to "63".
std::string metadata(int shell_major) {
    Json versions = Json::array();
    const bool module = shell_major >= kModuleShell;
    const int first = module ? kModuleShell : kOldestShell;
    // std::max keeps the running release in the list even past kNewestShell.
    const int last = module ? std::max(kNewestShell, shell_major) : kModuleShell - 1;
    for (int v = first; v <= last; ++v) versions.push_back(std::to_string(v));
    Json meta = {
        {"uuid", std::string(kGnomeExtensionUuid)},
        {"name", "Marlowen"},
        {"description",
         "Tells Marlowen where the pointer is and which app has the focus, so that its button "
         "appears beside what you select, and lets Alt+Shift+E open Marlowen's card where the "
         "desktop does not. It never sees the selected text."},
        {"shell-version", versions},
        {"url", std::string(kMakerSitePrefix)},
    };
    return meta.dump(2) + "\n";
}

}  // namespace

// Reads the leading digits only: "46.2" gives 46, while "beta", "+46", a leading space or "0" give
// nothing.
std::optional<int> gnome_shell_major(std::string_view version) {
    int major = 0;
    const auto [end, error] =
        std::from_chars(version.data(), version.data() + version.size(), major);
    if (error != std::errc() || end == version.data() || major <= 0) return std::nullopt;
    return major;
}

std::vector<std::pair<std::string, std::string>> gnome_extension_files(int shell_major) {
    std::vector<std::pair<std::string, std::string>> files;
    files.emplace_back("metadata.json", metadata(shell_major));
    if (shell_major >= kModuleShell) {
        files.emplace_back("extension.js", std::string(kGnomeExtensionModule));
        // The shared logic, made a module: what it declares is what it exports.
        files.emplace_back("logic.js",
                           std::string(kGnomeExtensionLogic) + "\nexport { MarlowenReporter };\n");
    } else {
        files.emplace_back("extension.js", std::string(kGnomeExtensionLegacy));
        files.emplace_back("logic.js", std::string(kGnomeExtensionLogic));
    }
    return files;
}

std::expected<void, std::string> write_gnome_extension(Files& files,
                                                       const std::filesystem::path& extensions_dir,
                                                       int shell_major) {
    // The extension's directory is named by its uuid.
    const auto dir = extensions_dir / std::string(kGnomeExtensionUuid);
    if (!files.create_directories(dir)) {
        return std::unexpected("cannot create " + dir.string());
    }
    for (const auto& [name, content] : gnome_extension_files(shell_major)) {
        // Files are written in order; the first failure stops the rest, and files already written
        // stay.
        if (!files.replace(dir / name, content, FileAccess::Default)) {
            return std::unexpected("cannot write " + (dir / name).string());
        }
    }
    return {};
}

}  // namespace marlowen
