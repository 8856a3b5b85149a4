#include "watcher/app_identity.hpp"

#include <array>

namespace marlowen {

namespace {

constexpr std::array kApplicationIds = {
    std::string_view("com.google.chrome"),     std::string_view("com.microsoft.edgemac"),
    std::string_view("com.brave.browser"),     std::string_view("company.thebrowser.browser"),
    std::string_view("com.vivaldi.vivaldi"),   std::string_view("com.operasoftware.opera"),
    std::string_view("org.chromium.chromium"),
};
constexpr std::array kExecutableNames = {
    std::string_view("chrome"),  std::string_view("msedge"), std::string_view("brave"),
    std::string_view("vivaldi"), std::string_view("opera"),  std::string_view("chromium"),
    std::string_view("arc"),
};
constexpr std::array kCommandNames = {
    std::string_view("google-chrome"),
    std::string_view("chromium-browser"),
    std::string_view("microsoft-edge"),
    std::string_view("brave-browser"),
};

// Only A to Z: other letters must not change what a name matches.
std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string_view without_exe(std::string_view name) {
    while (name.ends_with(".exe")) name.remove_suffix(4);
    return name;
}

template <std::size_t N>
bool starts_with_any(std::string_view text, const std::array<std::string_view, N>& entries) {
    for (const auto entry : entries) {
        if (text.starts_with(entry)) return true;
    }
    return false;
}

template <std::size_t N>
bool equals_any(std::string_view text, const std::array<std::string_view, N>& entries) {
    for (const auto entry : entries) {
        if (text == entry) return true;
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
    const std::string id = ascii_lower(app.id);
    const std::string name = ascii_lower(app.name);
    return starts_with_any(id, kApplicationIds) || equals_any(without_exe(id), kExecutableNames) ||
           equals_any(without_exe(name), kExecutableNames) || starts_with_any(id, kCommandNames) ||
           starts_with_any(name, kCommandNames);
}

}  // namespace marlowen
