#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace marlowen {

// The exit status of a command line the program cannot follow.
inline constexpr int kUsageError = 2;

// What the program's command line asks for. The options are read before anything else happens,
// so that asking for the help or the version never starts a second instance nor reaches the
// running one.
struct CommandLine {
    // A text to print instead of starting, and the status to end with.
    struct Answer {
        std::string text;
        bool to_error_stream = false;
        int status = 0;
    };
    // Show the card for the current selection (in the running instance when there is one).
    bool card = false;
    std::optional<Answer> answer;
};

// What a platform offers beyond the help and the version.
struct CommandLineOffer {
    // `--card`: where the desktop lets no program grab the shortcut, the user binds this.
    bool card = false;
    // `marlowen parse` and `marlowen annotate`, which the command in front of the program runs.
    bool terminal = false;
};

// `arguments` without the program's own name.
CommandLine read_command_line(std::span<const std::string_view> arguments, CommandLineOffer offer);

}  // namespace marlowen
