// The program's options, read as the program reads them before it starts the terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/command_line.hpp"

namespace talvek::terminal {
namespace {

using Action = CommandLine::Action;

// One command line and what must come of it. The arguments start after the program's name.
struct LineCase {
    std::vector<const char*> arguments;
    Action action;
    const char* file;  // nullptr: none
};

// GoogleTest prints a failing parameter through this operator. The brackets show where each
// argument begins and ends.
std::ostream& operator<<(std::ostream& out, const LineCase& c) {
    for (const char* argument : c.arguments) out << '[' << argument << ']';
    return out;
}

class CommandLines : public testing::TestWithParam<LineCase> {};

TEST_P(CommandLines, AreReadOptionByOption) {
    const LineCase& c = GetParam();
    const CommandLine line = read_command_line(c.arguments);
    EXPECT_EQ(line.action, c.action);
    if (c.file == nullptr) {
        // The message is evaluated only when the expectation fails, and then the optional holds a
        // value, so the dereference is valid.
        EXPECT_FALSE(line.file.has_value()) << *line.file;
    } else {
        EXPECT_EQ(line.file.value_or("(none)"), c.file);
    }
    // A refusal text must be there exactly when the action is refuse.
    EXPECT_EQ(line.refusal.empty(), c.action != Action::refuse);
}

// Arguments are read from left to right and the first option that settles the action ends the
// reading: "--help" before "--bogus" gives help, the other order refuses. After "--" each argument
// is a file name, even a second "--". Of several names the first counts, and a name is dropped
// when the action is not edit. Shortened options and a lone "-" are refused.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLines,
    testing::Values(LineCase{{}, Action::edit, nullptr}, LineCase{{"notes.txt"}, Action::edit, "notes.txt"},
                    LineCase{{"a.txt", "b.txt"}, Action::edit, "a.txt"},
                    LineCase{{"--help"}, Action::help, nullptr}, LineCase{{"--version"}, Action::version, nullptr},
                    LineCase{{"notes.txt", "--help"}, Action::help, nullptr},
                    LineCase{{"--help", "--bogus"}, Action::help, nullptr},
                    LineCase{{"--version", "--help"}, Action::version, nullptr},
                    LineCase{{"--", "-x"}, Action::edit, "-x"}, LineCase{{"--", "--help"}, Action::edit, "--help"},
                    LineCase{{"--", "--"}, Action::edit, "--"}, LineCase{{"a.txt", "--", "-x"}, Action::edit, "a.txt"},
                    LineCase{{"-x"}, Action::refuse, nullptr}, LineCase{{"--bogus", "--help"}, Action::refuse, nullptr},
                    LineCase{{"-"}, Action::refuse, nullptr}, LineCase{{"--hel"}, Action::refuse, nullptr},
                    LineCase{{"-h"}, Action::refuse, nullptr}, LineCase{{"notes.txt", "-v"}, Action::refuse, nullptr}));

TEST(CommandLineTexts, TheRefusalNamesTheOptionAndPointsToHelp) {
    const std::vector<const char*> arguments{"--colour"};
    const CommandLine line = read_command_line(arguments);
    EXPECT_EQ(line.refusal, "talvek: unknown option '--colour'\nTry 'talvek --help' for more information.\n");
}

TEST(CommandLineTexts, UsageShowsEveryOptionAndVersionIsOneLine) {
    const std::string usage = usage_text("talvek");
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(usage.rfind("Usage: talvek [--] [FILE]\n", 0), 0u) << usage;
    for (const char* option : {"  --help ", "  --version ", "  -- "}) EXPECT_NE(usage.find(option), std::string::npos) << option;
    const std::string version = version_text();
    EXPECT_EQ(version.rfind("talvek ", 0), 0u);
    // The first newline must also be the last character, which makes the text one finished line.
    EXPECT_EQ(version.find('\n'), version.size() - 1);
    EXPECT_NE(version, "talvek unknown\n") << "the build names the version";
}

}  // namespace
}  // namespace talvek::terminal
