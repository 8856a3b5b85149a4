#pragma once

#include <string_view>

namespace marlowen {

inline constexpr std::string_view kProductName = "Marlowen";
// The project's version in host/CMakeLists.txt, handed down by the build.
inline constexpr std::string_view kVersion = MARLOWEN_VERSION;
// Names the per-user data folders and the single-instance objects.
inline constexpr std::string_view kIdentifier = "dev.ostravel.marlowen";

// Only pages below this prefix may be opened in the browser from a page script.
inline constexpr std::string_view kMakerSitePrefix = "https://www.ostravel.dev/";
static_assert(kMakerSitePrefix.size() == 25);

// The window labels by which every part of the host finds its windows.
inline constexpr std::string_view kCardLabel = "card";
inline constexpr std::string_view kPopupLabel = "popup";
inline constexpr std::string_view kWelcomeLabel = "welcome";

}  // namespace marlowen
