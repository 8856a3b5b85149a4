// The `marlowen` command: hands `marlowen parse` and `marlowen annotate` to the terminal program
// and every other command line to the desktop program, in the same process. It links no library
// of theirs: a command typed in a terminal must not wait for the loader to map GTK and WebKit,
// nor the desktop's start for JavaScriptCore's bindings.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/linux/cli/program_layout.hpp"

int main(int argc, char** argv) {
    const std::string_view command = argc > 1 ? argv[1] : "";
    const char* name =
        command == "parse" || command == "annotate" ? "marlowen-terminal" : "marlowen";
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    const auto program = error ? std::nullopt : marlowen::private_program_of(self, name);
    if (!program) {
        std::fprintf(stderr, "marlowen: %s is not installed beside this command\n", name);
        return 127;
    }
    ::execv(program->c_str(), argv);
    std::fprintf(stderr, "marlowen: cannot start %s: %s\n", program->c_str(), std::strerror(errno));
    return 126;
}
