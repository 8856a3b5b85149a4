#pragma once

#include <filesystem>
#include <optional>

namespace marlowen {

// The command users type, `marlowen`, is a small front that links no library of its own: it
// executes the terminal program for `parse` and `annotate` (JavaScriptCore) and the desktop
// program (GTK and WebKit) for everything else, so that neither pays for mapping the other's
// libraries. Both live under a private folder beside it:
//   installed:  bin/marlowen  and  lib/marlowen/marlowen, lib/marlowen/marlowen-terminal
//   built:      marlowen      and  the same two under lib/marlowen in the build folder
// The desktop program keeps the name marlowen, so that its process is called so.

// The program `name` (under lib/marlowen) for the front at `front`; nothing when neither place
// holds one.
std::optional<std::filesystem::path> private_program_of(const std::filesystem::path& front,
                                                        const char* name);

// The front that starts the desktop program at `desktop`, which is what start at login and a
// desktop's shortcut should name; nothing when the program does not sit under a front.
std::optional<std::filesystem::path> front_of(const std::filesystem::path& desktop);

}  // namespace marlowen
