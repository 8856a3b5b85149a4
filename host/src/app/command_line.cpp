/*
 * Reads the program's options and decides whether to start or to print a text and exit.
 * read_command_line walks the arguments in order. --card only marks the request and reading goes
 * on, while help, version and anything it does not understand set an Answer and stop at once. The
 * help shows only what the platform's CommandLineOffer enables, and usage_error builds the message
 * and status for an unknown option or a stray argument.
 */
#include "app/command_line.hpp"

#include "app/identity.hpp"

namespace marlowen {
namespace {

constexpr std::string_view kProgram = "marlowen";

// The lines for --card and for the parse and annotate commands appear only when the offer enables
// them.
std::string help_text(CommandLineOffer offer) {
    std::string text = "Usage: ";
    text += kProgram;
    text += " [OPTION]\n";
    if (offer.terminal) {
        text +=
            "       marlowen parse [OPTION]... [TEXT]...\n"
            "       marlowen annotate [OPTION]...\n";
    }
    text += "\n";
    text += kProductName;
    text +=
        " lives in the tray: select a timestamp anywhere on screen and a card shows it in\n"
        "your own time zone. Started while it already runs, it opens the running program's\n"
        "converter.\n\nOptions:\n";
    if (offer.card) {
        text +=
            "  --card       show the card for the current selection (in the running program,\n"
            "               or in a new one when none runs); bind it to a key where the\n"
            "               desktop keeps Alt+Shift+E to itself\n";
    }
    text +=
        "  -h, --help   print this help and exit\n"
        "  --version    print the version and exit\n";
    if (offer.terminal) {
        text +=
            "\nCommands, which need neither a display nor the running program:\n"
            "  parse        print what the card shows for each text given (or each line of\n"
            "               standard input)\n"
            "  annotate     copy standard input to standard output with the reading of each\n"
            "               timestamp written after it\n"
            "See 'marlowen parse --help' and 'marlowen annotate --help'.\n";
    }
    return text;
}

// Example: "--foo" gives "marlowen: unknown option '--foo'" followed by a line pointing at --help.
// It goes to the error stream with status kUsageError, which is 2.
CommandLine::Answer usage_error(std::string_view what, std::string_view argument) {
    std::string text(kProgram);
    text += ": ";
    text += what;
    text += " '";
    text += argument;
    text += "'\nTry '";
    text += kProgram;
    text += " --help' for more information.\n";
    return {std::move(text), true, kUsageError};
}

}  // namespace

// An empty span leaves both fields at their defaults, so the program starts normally without the
// card.
CommandLine read_command_line(std::span<const std::string_view> arguments, CommandLineOffer offer) {
    CommandLine line;
    // In order, as a user reads them: the first option that ends the program decides.
    for (const std::string_view argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            line.answer = CommandLine::Answer{help_text(offer), false, 0};
        } else if (argument == "--version") {
            line.answer = CommandLine::Answer{
                std::string(kProductName) + " " + std::string(kVersion) + "\n", false, 0};
        } else if (argument == "--card" && offer.card) {
            line.card = true;
            continue;
        } else if (argument.starts_with('-')) {
            line.answer = usage_error("unknown option", argument);
        } else {
            line.answer = usage_error("unexpected argument", argument);
        }
        // Reached after any answer, so the arguments after it are never read: "--help --bogus"
        // prints the help, while "--bogus --help" prints the error.
        return line;
    }
    return line;
}

}  // namespace marlowen
