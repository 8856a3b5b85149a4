/*
 * Runs the two terminal commands against a JavaScriptCore engine started in this process.
 * run_terminal_command reads the arguments, then start_engine loads the bundled script and calls
 * its "configure" with a JSON request built from the options, the stored settings and the locale;
 * a non-empty answer there is a usage error. Parse hands each argument, or each input line, to the
 * engine's "read" and prints the body of the answer. Annotate reads standard input in chunks,
 * gathers finished lines into a Batch, sends them joined to "annotate" and splices the returned
 * replacements into the original bytes. A failed write to standard output ends either command
 * without a message.
 */
#include "platform/linux/cli/terminal_commands.hpp"

#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "pages/engine_bundle.hpp"
#include "platform/linux/cli/terminal_args.hpp"
#include "platform/linux/cli/utf8_text.hpp"
#include "platform/linux/engine/jsc_engine.hpp"
#include "platform/linux/posix/posix_descriptor.hpp"

namespace marlowen {
namespace {

// Exit status when parse read something unconfidently, nothing at all, or failed a call, when the
// engine did not start, or when annotate could not read its input.
constexpr int kUnsure = 1;
// Exit status for bad arguments, and for options the engine's "configure" rejects.
constexpr int kUsage = 2;
// A line longer than this is searched up to here only and passed through whole; every log
// layout the engine reads is far shorter.
constexpr std::size_t kSearchBound = 4096;
// Bytes asked of each read(2) in annotate; a chunk may end inside a line, which `pending` then
// carries into the next read.
constexpr std::size_t kReadSize = 64 * 1024;

// The settings file as the desktop program keeps it; empty when there is none.
std::string stored_settings() {
    // XDG_CONFIG_HOME counts only when it is an absolute path; otherwise $HOME/.config is used,
    // and with neither there are no settings.
    std::filesystem::path config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
        config = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        config = std::filesystem::path(home) / ".config";
    } else {
        return {};
    }
    std::ifstream in(config / "dev.ostravel.marlowen" / "settings.json", std::ios::binary);
    // A missing or unreadable file gives the same empty text as no file at all.
    if (!in) return {};
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Ill-formed bytes become U+FFFD, so the request's JSON dump gets valid UTF-8.
    return engine_text(text);
}

// The locale's language as a BCP 47 tag ("en_GB.UTF-8" gives "en-GB"), for the date order.
std::string locale_language() {
    // The first of these that is set and non-empty decides, in POSIX precedence for the time
    // category; later ones are not consulted even when it is "C".
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || value[0] == '\0') continue;
        std::string tag(value);
        // Drops the codeset and modifier: "sr_RS@latin" gives "sr_RS", then "sr-RS"; a value with
        // neither is kept whole.
        tag = tag.substr(0, tag.find_first_of(".@"));
        if (tag == "C" || tag == "POSIX") return {};
        for (char& c : tag) {
            if (c == '_') c = '-';
        }
        return tag;
    }
    return {};
}

// Options the user did not give are left out of the object, so the engine can tell unset from
// empty; "replace" and "all" are always sent, false for parse.
std::string request_json(const TerminalArgs& args) {
    nlohmann::json request = nlohmann::json::object();
    request["settings"] = stored_settings();
    request["language"] = locale_language();
    if (args.zone) request["zone"] = engine_text(*args.zone);
    if (args.unit) request["unit"] = engine_text(*args.unit);
    if (args.date_order) request["dateOrder"] = engine_text(*args.date_order);
    if (args.format) request["format"] = engine_text(*args.format);
    request["replace"] = args.replace;
    request["all"] = args.all;
    return request.dump();
}

// Everything, or false once the reader has gone (or the output fails otherwise).
bool write_out(std::string_view bytes) { return write_all(STDOUT_FILENO, bytes); }

void say(const std::string& text) { std::fputs(text.c_str(), stderr); }

// Leaves `status` as the caller set it for every failure except the engine's own rejection of an
// option, which sets kUsage.
std::unique_ptr<JscEngine> configured_engine(const TerminalArgs& args, std::string& error,
                                             int& status) {
    const auto bundle = engine_bundle();
    if (!bundle) {
        error = "marlowen: the engine's script is missing from this build\n";
        return nullptr;
    }
    auto engine = JscEngine::start(*bundle, "marlowen");
    if (!engine) {
        error = "marlowen: the engine did not start: " + engine.error() + "\n";
        return nullptr;
    }
    // The second argument is "1" for annotate and empty for parse; an empty answer means the
    // options were accepted, any other text is the engine's usage message.
    auto configured = (*engine)->call("configure", {request_json(args), args.annotate ? "1" : ""});
    if (!configured) {
        error = "marlowen: " + configured.error() + "\n";
        return nullptr;
    }
    if (!configured->empty()) {
        const std::string command = args.annotate ? "annotate" : "parse";
        error = "marlowen " + command + ": " + *configured + "\nTry 'marlowen " + command +
                " --help' for more information.\n";
        status = kUsage;
        return nullptr;
    }
    return std::move(*engine);
}

// The engine set up for the command; nothing after saying why on standard error, with the
// status to end with in `status`.
std::unique_ptr<JscEngine> start_engine(const TerminalArgs& args, int& status) {
    std::string error;
    // Preset so that a missing script, a failed start or a failed "configure" call all end with 1.
    status = kUnsure;
    auto engine = configured_engine(args, error, status);
    if (!engine) say(error);
    return engine;
}

// Each text goes to the engine's "read"; the answer's first line is the verdict and the rest the
// body. Any verdict but "confident", unknown ones included, makes the status 1. The lambda returns
// false only when standard output fails, which stops the loop; an engine error is reported and the
// next text is read.
int run_parse(JscEngine& engine, const TerminalArgs& args) {
    int status = 0;
    bool first = true;
    const auto one = [&](std::string_view raw) -> bool {
        const std::string text = engine_text(raw);
        auto answer = engine.call("read", {text, args.json ? "1" : ""});
        if (!answer) {
            say("marlowen: " + answer.error() + "\n");
            status = kUnsure;
            return true;
        }
        const std::size_t newline = answer->find('\n');
        const std::string verdict = answer->substr(0, newline);
        const std::string body = newline == std::string::npos ? "" : answer->substr(newline + 1);
        if (verdict != "confident") status = kUnsure;
        if (verdict == "none") {
            say("marlowen: nothing to convert in \"" + text + "\"\n");
            // In JSON mode "null" keeps one output line per text; plain output writes nothing for
            // it.
            return args.json ? write_out("null\n") : true;
        }
        if (verdict == "unconfident") {
            say("marlowen: \"" + text + "\" was read, but not confidently\n");
        }
        // Plain results are parted by a blank line: "A\n", then "\nB\n"; JSON results are one line
        // each.
        const std::string out = (args.json || first ? "" : "\n") + body + "\n";
        first = false;
        return write_out(out);
    };
    if (!args.texts.empty()) {
        for (const std::string& text : args.texts) {
            if (!one(text)) return status;
        }
        return status;
    }
    // One text per line; blank lines read nothing and are passed over.
    std::string line;
    // An int, so that EOF stays apart from the byte 0xFF.
    int c = 0;
    const auto flush = [&]() -> bool {
        // A CRLF line reads the same as an LF line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const bool blank = line.find_first_not_of(" \t") == std::string::npos;
        // A blank line (empty, or spaces and tabs only) calls nothing and leaves `first` as it
        // was.
        const bool going = blank || one(line);
        line.clear();
        return going;
    };
    while ((c = std::getchar()) != EOF) {
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        if (!flush()) return status;
    }
    // Reads a last line that had no newline; an empty one does nothing, and the write result no
    // longer matters.
    flush();
    return status;
}

// The lines of one read, annotated: `lines` holds each line's bytes without its end, `ends`
// what ended it ("\n", "\r\n" or nothing for a line cut at the bound or at the end of input).
struct Batch {
    std::vector<std::string> lines;
    std::vector<std::string> ends;
};

// Sends the whole batch in one "annotate" call, lines joined by '\n'. Each answer record is
// "line\tstart\tend\ttext", the positions in UTF-16 units of that line as the engine saw it; a
// record with fewer than three tabs, or a line index out of range, is dropped. Once a call fails,
// this and every later batch passes through unchanged. Clears the batch and returns whether the
// write succeeded.
bool write_batch(JscEngine& engine, Batch& batch, bool& engine_failed) {
    if (batch.lines.empty()) return true;
    std::string joined;
    for (std::size_t i = 0; i < batch.lines.size(); ++i) {
        if (i > 0) joined += '\n';
        joined += engine_text(batch.lines[i]);
    }
    std::vector<std::vector<std::tuple<std::size_t, std::size_t, std::string>>> edits(
        batch.lines.size());
    if (!engine_failed) {
        auto answer = engine.call("annotate", {joined});
        if (!answer) {
            // The text still flows; only the readings stop.
            say("marlowen: " + answer.error() + "\n");
            engine_failed = true;
        } else {
            std::string_view rest = *answer;
            while (!rest.empty()) {
                const std::size_t end = rest.find('\n');
                std::string_view record = rest.substr(0, end);
                rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
                std::size_t fields[3] = {0, 0, 0};
                bool ok = true;
                for (std::size_t& field : fields) {
                    const std::size_t tab = record.find('\t');
                    if (tab == std::string_view::npos) {
                        ok = false;
                        break;
                    }
                    // A field that is not a number reads as 0.
                    field = std::strtoull(std::string(record.substr(0, tab)).c_str(), nullptr, 10);
                    record.remove_prefix(tab + 1);
                }
                if (ok && fields[0] < edits.size()) {
                    // The replacement is all that follows the third tab, tabs included.
                    edits[fields[0]].emplace_back(fields[1], fields[2], std::string(record));
                }
            }
        }
    }
    std::string out;
    for (std::size_t i = 0; i < batch.lines.size(); ++i) {
        const std::string& line = batch.lines[i];
        // The walker moves forward only, so edits apply in the order the engine sent them, and a
        // position behind one already used maps to the walker's current byte.
        Utf16Walker walker(line);
        std::size_t written = 0;
        for (const auto& [start, end, text] : edits[i]) {
            // Maps units to bytes over the original line: in "é1" (bytes C3 A9 31) unit 1 is byte
            // 2.
            const std::size_t from = walker.byte_at(start);
            const std::size_t to = walker.byte_at(end);
            if (from < written || to < from) continue;
            // Bytes between edits come from the original line, not the engine's text, so
            // ill-formed bytes there are written back as they were.
            out.append(line, written, from - written);
            out += text;
            written = to;
        }
        out.append(line, written);
        // The end is "\n", "\r\n", nothing, or the unsearched tail of an overlong line.
        out += batch.ends[i];
    }
    batch.lines.clear();
    batch.ends.clear();
    return write_out(out);
}

// Uses read(2) rather than stdio so that the lines finished by each chunk are annotated and
// written before the next read blocks. A line longer than kSearchBound has its first kSearchBound
// bytes searched; the rest is copied through up to its newline while `passing_long` is set. Ends
// with 0 whether the input ends, the output fails or the engine failed; only a read error gives 1.
int run_annotate(JscEngine& engine) {
    std::vector<char> buffer(kReadSize);
    std::string pending;        // the start of a line not ended yet
    bool passing_long = false;  // inside a line past the bound: copied without a search
    bool engine_failed = false;
    Batch batch;
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer.data(), buffer.size());
        // A read interrupted by a signal is retried.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            write_batch(engine, batch, engine_failed);
            say(std::string("marlowen: cannot read the input: ") + std::strerror(errno) + "\n");
            return kUnsure;
        }
        // End of input.
        if (got == 0) break;
        std::string_view chunk(buffer.data(), static_cast<std::size_t>(got));
        while (!chunk.empty()) {
            const std::size_t newline = chunk.find('\n');
            if (passing_long) {
                const std::size_t take =
                    newline == std::string_view::npos ? chunk.size() : newline + 1;
                // The head of this long line still sits in the batch, so it is written first to
                // keep the bytes in order.
                if (!write_batch(engine, batch, engine_failed) ||
                    !write_out(chunk.substr(0, take))) {
                    return 0;
                }
                chunk.remove_prefix(take);
                // Stays in passing mode until the newline of the long line is seen.
                passing_long = newline == std::string_view::npos;
                continue;
            }
            if (newline == std::string_view::npos) {
                pending.append(chunk);
                chunk = {};
                // Example: 5000 bytes with no newline give a line of 4096 and an end of 904 bytes;
                // the rest of the line then passes through unsearched.
                if (pending.size() > kSearchBound) {
                    // Searched up to the bound; the rest of the line goes through as it is.
                    batch.lines.push_back(pending.substr(0, kSearchBound));
                    batch.ends.push_back(pending.substr(kSearchBound));
                    pending.clear();
                    passing_long = true;
                }
                continue;
            }
            pending.append(chunk.substr(0, newline));
            chunk.remove_prefix(newline + 1);
            std::string end = "\n";
            // A CR before the LF goes into the end, so the engine never sees it and it is written
            // back.
            if (!pending.empty() && pending.back() == '\r') {
                pending.pop_back();
                end = "\r\n";
            }
            // An overlong line ended in this chunk: its tail and its line end together form the
            // end.
            if (pending.size() > kSearchBound) {
                batch.lines.push_back(pending.substr(0, kSearchBound));
                batch.ends.push_back(pending.substr(kSearchBound) + end);
            } else {
                batch.lines.push_back(std::move(pending));
                batch.ends.push_back(std::move(end));
            }
            // Needed because a moved-from string is left in an unspecified state.
            pending.clear();
        }
        // Every line this read ended goes out now: a follower of a growing log sees it at once.
        if (!write_batch(engine, batch, engine_failed)) return 0;
    }
    // Input that ends without a newline: the last line gets an empty end.
    if (!pending.empty()) {
        batch.lines.push_back(std::move(pending));
        batch.ends.emplace_back();
    }
    // The write result no longer matters; nothing follows.
    write_batch(engine, batch, engine_failed);
    return 0;
}

}  // namespace

// A usage error gives 2 and help gives 0, in both cases without starting the engine.
int run_terminal_command(std::span<const std::string_view> arguments) {
    const TerminalArgs args = read_terminal_args(arguments);
    if (!args.error.empty()) {
        say(args.error);
        return kUsage;
    }
    if (args.help) {
        const std::string help = terminal_help(args.annotate);
        std::fputs(help.c_str(), stdout);
        return 0;
    }
    // A reader that goes away ends the output quietly, as write's EPIPE, not as a signal.
    ::signal(SIGPIPE, SIG_IGN);
    int status = 0;
    auto engine = start_engine(args, status);
    // `status` is the one start_engine chose, 1 or 2.
    if (!engine) return status;
    return args.annotate ? run_annotate(*engine) : run_parse(*engine, args);
}

}  // namespace marlowen
