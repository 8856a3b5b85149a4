// `marlowen parse` and `marlowen annotate`, which the `marlowen` command executes: the engine's
// script in a JavaScriptCore context of this process, no display, no session bus.

#include <string_view>
#include <vector>

#include "platform/linux/cli/terminal_commands.hpp"

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return marlowen::run_terminal_command(arguments);
}
