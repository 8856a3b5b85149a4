#include "watcher/app_identity.hpp"

#include "watcher/browser_table.hpp"

namespace marlowen {

namespace {

// Only A to Z: other letters must not change what a name matches.
std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool matches(std::string_view text) {
    for (const auto prefix : browser_table::kPrefixes) {
        if (text.starts_with(prefix)) return true;
    }
    // One ".exe" at most: "chrome.exe.exe" names no browser.
    if (text.ends_with(".exe")) text.remove_suffix(4);
    for (const auto program : browser_table::kPrograms) {
        if (text == program) return true;
    }
    return false;
}

}  // namespace

AppIdentity identity_from_executable(std::string_view path, char separator) {
    const auto cut = path.rfind(separator);
    const std::string name(cut == std::string_view::npos ? path : path.substr(cut + 1));
    return AppIdentity{name, name};
}

bool is_browser(const AppIdentity& app) {
    return matches(ascii_lower(app.id)) || matches(ascii_lower(app.name));
}

}  // namespace marlowen
