#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace marlowen {

// `marlowen parse` and `marlowen annotate` as typed: the options the engine applies are kept as
// text; the engine judges their values.
struct TerminalArgs {
    bool annotate = false;
    bool help = false;
    bool json = false;     // parse only
    bool replace = false;  // annotate only
    bool all = false;      // annotate only
    std::optional<std::string> zone;
    std::optional<std::string> unit;
    std::optional<std::string> date_order;
    std::optional<std::string> format;  // annotate only
    std::vector<std::string> texts;     // parse only
    // A usage error's text; the command does nothing then.
    std::string error;
};

// `arguments` from the command's name on ("parse" or "annotate").
TerminalArgs read_terminal_args(std::span<const std::string_view> arguments);

// The help of the command.
std::string terminal_help(bool annotate);

}  // namespace marlowen
