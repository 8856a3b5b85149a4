/*
 * Parses the arguments of `marlowen parse` and `marlowen annotate` into TerminalArgs, and gives
 * the help text for each. The first argument selects the command, and with it the options that are
 * accepted. The first error stops parsing and is returned in args.error together with what was
 * read up to then.
 */
#include "platform/linux/cli/terminal_args.hpp"

namespace marlowen {

TerminalArgs read_terminal_args(std::span<const std::string_view> arguments) {
    TerminalArgs args;
    // Any first argument other than "annotate", or none at all, parses as `parse`.
    args.annotate = !arguments.empty() && arguments[0] == "annotate";
    const std::string_view command = args.annotate ? "annotate" : "parse";
    // The message names the command the user typed, e.g. "marlowen annotate: unknown option
    // '--json'".
    const auto fail = [&](std::string_view what, std::string_view argument) {
        args.error = "marlowen " + std::string(command) + ": " + std::string(what) + " '" +
                     std::string(argument) + "'\nTry 'marlowen " + std::string(command) +
                     " --help' for more information.\n";
    };
    bool options_end = false;
    // Index 0 is the command itself.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // A lone "-" and anything after "--" count as texts, even when they begin with a dash.
        if (options_end || !argument.starts_with('-') || argument == "-") {
            // `annotate` reads only standard input, so any text argument is an error.
            if (args.annotate) {
                fail("unexpected argument", argument);
                return args;
            }
            args.texts.emplace_back(argument);
            continue;
        }
        if (argument == "--") {
            options_end = true;
            continue;
        }
        // Help is recorded but parsing goes on, so a later bad argument still reports an error.
        if (argument == "-h" || argument == "--help") {
            args.help = true;
            continue;
        }
        // Flags belong to one command: `annotate --json` falls through to the valued options and
        // fails as unknown.
        if (!args.annotate && argument == "--json") {
            args.json = true;
            continue;
        }
        if (args.annotate && argument == "--replace") {
            args.replace = true;
            continue;
        }
        if (args.annotate && argument == "--all") {
            args.all = true;
            continue;
        }
        // Options with a value, as "--zone VALUE" or "--zone=VALUE".
        const std::size_t equals = argument.find('=');
        // Without '=' the whole argument is the name; "--json=1" gives the name "--json", which
        // has no slot and is reported as unknown.
        const std::string_view name = argument.substr(0, equals);
        std::optional<std::string>* slot = nullptr;
        if (name == "--zone") slot = &args.zone;
        if (name == "--unit") slot = &args.unit;
        if (name == "--date-order") slot = &args.date_order;
        // --format is known only to annotate, while the other three valued options work for both
        // commands.
        if (args.annotate && name == "--format") slot = &args.format;
        // A later repeat of a valued option overwrites the earlier value.
        if (slot == nullptr) {
            fail("unknown option", argument);
            return args;
        }
        // "--zone=" is accepted with an empty value.
        if (equals != std::string_view::npos) {
            *slot = std::string(argument.substr(equals + 1));
        } else if (i + 1 < arguments.size()) {
            *slot = std::string(arguments[++i]);
        } else {
            // A valued option at the very end has nothing to take.
            fail("missing value for", argument);
            return args;
        }
    }
    return args;
}

// The help differs by command and lists only the options that command accepts.
std::string terminal_help(bool annotate) {
    if (!annotate) {
        return "Usage: marlowen parse [OPTION]... [TEXT]...\n\n"
               "Prints what the card shows for each TEXT: the time in your zone (the settings'\n"
               "zone, else this computer's), the other zones, the formats to copy, the other\n"
               "readings with the chosen one marked by *, and the engine's notes. Without TEXT,\n"
               "reads one text per line from standard input.\n\nOptions:\n"
               "  --zone ZONE          show the time in ZONE (an IANA zone name such as\n"
               "                       Asia/Tokyo, or UTC); the text is still read in yours\n"
               "  --json               print the engine's result as JSON, one line per text;\n"
               "                       instants are nanoseconds, as strings\n"
               "  --unit UNIT          read bare numbers as s, ms, us or ns (or auto)\n"
               "  --date-order ORDER   read 01/02/2024 as mdy or dmy (or auto: your locale)\n"
               "  -h, --help           print this help and exit\n\n"
               "Exit status: 0 when every text was read confidently, 1 when some text was read\n"
               "only unconfidently or not at all, 2 on a usage error.\n";
    }
    return "Usage: marlowen annotate [OPTION]...\n\n"
           "Copies standard input to standard output and writes after each timestamp it finds\n"
           "its reading in your zone: 1730793600 becomes 1730793600 \u27e82024-11-05 09:00:00\n"
           "UTC+1\u27e9. Lines are written as soon as they are read, so it follows tail -f.\n\n"
           "Options:\n"
           "  --zone ZONE          show the readings in ZONE\n"
           "  --format FORMAT      local (the default), iso or relative\n"
           "  --replace            put the reading in place of the timestamp\n"
           "  --all                annotate unconfident readings too\n"
           "  --unit UNIT          read bare numbers as s, ms, us or ns (or auto)\n"
           "  --date-order ORDER   read 01/02/2024 as mdy or dmy (or auto: your locale)\n"
           "  -h, --help           print this help and exit\n\n"
           "Exit status: 0, also when the reader of the output goes away; 1 when the input\n"
           "cannot be read; 2 on a usage error.\n";
}

}  // namespace marlowen
