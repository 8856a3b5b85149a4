#pragma once

#include <span>
#include <string_view>

namespace marlowen {

// Runs `marlowen parse` or `marlowen annotate` (`arguments` from the command's name on) with
// the engine in this process; gives the exit status.
int run_terminal_command(std::span<const std::string_view> arguments);

}  // namespace marlowen
