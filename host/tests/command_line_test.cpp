/*
 * Checks read_command_line, which turns the arguments and a CommandLineOffer into a CommandLine.
 * With no answer, the program starts, and card is set when --card was given. With an answer, it
 * carries text, an exit status and whether the text goes to the error stream. The cases pin down
 * the usage text, the version line, which argument decides when several are given, and how the
 * offer changes what is accepted and what --help lists.
 */
#include "app/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/identity.hpp"

namespace marlowen {
namespace {

// Two offers standing for the platforms; kWindows sets only card to false and leaves its other
// fields at their defaults.
constexpr CommandLineOffer kLinux{.card = true, .terminal = true};
constexpr CommandLineOffer kWindows{.card = false};

// Wraps read_command_line so most tests give only the arguments, with the offer defaulting to
// kLinux.
CommandLine read(std::vector<std::string_view> arguments, CommandLineOffer offer = kLinux) {
    return read_command_line(arguments, offer);
}

TEST(CommandLineTest, NoArgumentsAndTheCardStartTheProgram) {
    const CommandLine plain = read({});
    EXPECT_FALSE(plain.answer);
    EXPECT_FALSE(plain.card);
    const CommandLine card = read({"--card"});
    EXPECT_FALSE(card.answer);
    EXPECT_TRUE(card.card);
    // Repeating --card is accepted and still only sets card.
    EXPECT_TRUE(read({"--card", "--card"}).card);
}

TEST(CommandLineTest, HelpAndVersionPrintToStandardOutputAndEndWell) {
    // Each list must give the help text. --help wins over an earlier --card and over a later
    // unknown option, so the first argument that answers decides.
    for (const auto& arguments : std::vector<std::vector<std::string_view>>{
             {"--help"}, {"-h"}, {"--card", "--help"}, {"--help", "--bogus"}}) {
        const CommandLine line = read(arguments);
        ASSERT_TRUE(line.answer) << arguments.front();
        EXPECT_EQ(line.answer->status, 0);
        EXPECT_FALSE(line.answer->to_error_stream);
        EXPECT_TRUE(line.answer->text.starts_with("Usage: marlowen [OPTION]\n"));
        EXPECT_NE(line.answer->text.find("\n  --card "), std::string::npos);
        EXPECT_NE(line.answer->text.find("\n  --version "), std::string::npos);
    }
    // --version comes first here, so the answer is the version line alone and the later --help
    // never counts.
    const CommandLine version = read({"--version", "--help"});
    ASSERT_TRUE(version.answer);
    EXPECT_EQ(version.answer->text, "Marlowen " + std::string(kVersion) + "\n");
    EXPECT_EQ(version.answer->status, 0);
    EXPECT_FALSE(version.answer->to_error_stream);
}

TEST(CommandLineTest, WhatTheProgramDoesNotKnowIsAUsageError) {
    struct Case {
        std::vector<std::string_view> arguments;
        CommandLineOffer offer;
        std::string first_line;
    };
    // Each case expects the usage error: a first line naming the argument, then the same hint
    // line. Options match case-sensitively and take no =value, a lone - counts as an option, and
    // anything without a leading dash, even empty, is an unexpected argument.
    const std::vector<Case> cases = {
        {{"--bogus"}, kLinux, "marlowen: unknown option '--bogus'"},
        {{"--Card"}, kLinux, "marlowen: unknown option '--Card'"},
        {{"--card=1"}, kLinux, "marlowen: unknown option '--card=1'"},
        {{"-"}, kLinux, "marlowen: unknown option '-'"},
        {{"card"}, kLinux, "marlowen: unexpected argument 'card'"},
        {{""}, kLinux, "marlowen: unexpected argument ''"},
        // Reached before a later --help: the line as a whole cannot be followed.
        {{"--bogus", "--help"}, kLinux, "marlowen: unknown option '--bogus'"},
        // The Windows program has the shortcut everywhere and offers no --card.
        {{"--card"}, kWindows, "marlowen: unknown option '--card'"},
    };
    for (const Case& c : cases) {
        const CommandLine line = read(c.arguments, c.offer);
        ASSERT_TRUE(line.answer) << c.first_line;
        EXPECT_EQ(line.answer->status, kUsageError);
        EXPECT_TRUE(line.answer->to_error_stream);
        EXPECT_EQ(line.answer->text,
                  c.first_line + "\nTry 'marlowen --help' for more information.\n");
    }
    // Without the card in the offer, the help text does not mention --card at all.
    EXPECT_EQ(read({"--help"}, kWindows).answer->text.find("--card"), std::string::npos);
    // The commands the front runs are offered only where it exists.
    EXPECT_NE(read({"--help"}).answer->text.find("marlowen annotate [OPTION]"), std::string::npos);
    // Under kWindows the help text contains no "parse", so the front's commands are left out.
    EXPECT_EQ(read({"--help"}, kWindows).answer->text.find("parse"), std::string::npos);
}

}  // namespace
}  // namespace marlowen
