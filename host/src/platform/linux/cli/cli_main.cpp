// The `marlowen` command: reads text with the engine itself (`marlowen parse`, `marlowen
// annotate`) and hands every other command line to the desktop program. It links no toolkit:
// a command typed in a terminal must not wait for the loader to map GTK and WebKit.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/linux/cli/program_layout.hpp"
#include "platform/linux/cli/terminal_commands.hpp"

int main(int argc, char** argv) {
    using namespace marlowen;
    const std::string_view command = argc > 1 ? argv[1] : "";
    if (command == "parse" || command == "annotate") {
        const std::vector<std::string_view> arguments(argv + 1, argv + argc);
        return run_terminal_command(arguments);
    }
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    const auto desktop = error ? std::nullopt : desktop_program_of(self);
    if (!desktop) {
        std::fputs("marlowen: the desktop program is not installed beside this command\n", stderr);
        return 127;
    }
    // The same process goes on as the desktop program, with the same arguments.
    ::execv(desktop->c_str(), argv);
    std::fprintf(stderr, "marlowen: cannot start %s: %s\n", desktop->c_str(), std::strerror(errno));
    return 126;
}
