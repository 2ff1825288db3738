#include "terminal/command_line.hpp"

namespace talvek::terminal {
namespace {

constexpr std::string_view program_name = "talvek";
// The build gives the project's version; a build without it still names one.
#ifdef TALVEK_VERSION
constexpr std::string_view program_version = TALVEK_VERSION;
#else
constexpr std::string_view program_version = "unknown";
#endif

}  // namespace

// As a program that reads its options one by one: the first option that ends the run (help,
// version, an unknown one) decides, and nothing after it is looked at.
CommandLine read_command_line(std::span<const char* const> arguments) {
    CommandLine line;
    bool options_ended = false;
    for (const char* argument : arguments) {
        const std::string_view text = argument;
        if (options_ended || !text.starts_with('-')) {
            if (!line.file) line.file = std::string(text);
        } else if (text == "--") {
            options_ended = true;
        } else if (text == "--help") {
            return {CommandLine::Action::help, std::nullopt, {}};
        } else if (text == "--version") {
            return {CommandLine::Action::version, std::nullopt, {}};
        } else {
            std::string refusal = std::string(program_name) + ": unknown option '" + std::string(text) + "'\n";
            refusal += "Try '" + std::string(program_name) + " --help' for more information.\n";
            return {CommandLine::Action::refuse, std::nullopt, std::move(refusal)};
        }
    }
    return line;
}

std::string usage_text(std::string_view program) {
    return "Usage: " + std::string(program) +
           " [--] [FILE]\n"
           "       " + std::string(program) + " --help | --version\n"
           "Edit FILE full screen, every line beside its line number, on an 80 x 25 screen drawn\n"
           "at the top left of the terminal. A FILE that does not exist yet starts a new file; a\n"
           "directory, or a name with * or ?, offers a list of files. Without FILE the file prompt\n"
           "asks for a name.\n"
           "\n"
           "  --help     show this text and exit\n"
           "  --version  show the program's name and version and exit\n"
           "  --         end the options: a FILE whose name starts with - may follow\n"
           "\n"
           "Inside the editor F1 shows help; the manual page is talvek(1).\n";
}

std::string version_text() { return std::string(program_name) + " " + std::string(program_version) + "\n"; }

}  // namespace talvek::terminal
