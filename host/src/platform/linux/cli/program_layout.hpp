#pragma once

#include <filesystem>
#include <optional>

namespace marlowen {

// The command users type, `marlowen`, is a small front that reads text itself and hands
// everything else to the desktop program, which lives beside it under a private folder:
//   installed:  bin/marlowen  and  lib/marlowen/marlowen
//   built:      marlowen      and  lib/marlowen/marlowen   (in the build folder)
// The desktop program keeps the name marlowen, so that its process is called so.

// The desktop program for the front at `front`; nothing when neither place holds one.
std::optional<std::filesystem::path> desktop_program_of(const std::filesystem::path& front);

// The front that starts the desktop program at `desktop`, which is what start at login and a
// desktop's shortcut should name; nothing when the program does not sit under a front.
std::optional<std::filesystem::path> front_of(const std::filesystem::path& desktop);

}  // namespace marlowen
