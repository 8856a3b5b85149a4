#pragma once

#include <windows.h>

#include <expected>
#include <string>

namespace marlowen {

class Win32Shell;

// Creates the card, popup and welcome windows, hidden, with their styles, and registers them with
// the shell by label. Their web views come later and fill them. An error names what could not be
// made.
std::expected<void, std::string> create_windows(Win32Shell& shell);

}  // namespace marlowen
