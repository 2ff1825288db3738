#pragma once
// The program's command line: the options it knows, and the file argument.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace talvek::terminal {

struct CommandLine {
    enum class Action { edit, help, version, refuse };
    Action action = Action::edit;
    std::optional<std::string> file;  // the first argument that is not an option (edit)
    std::string refusal;              // the error text for standard error (refuse)
};

// Reads the arguments after the program name. --help and --version ask for their texts; "--"
// ends the options, so that every later argument is a name; any other argument starting with
// "-" is refused. Only the first name is opened; later ones are ignored.
CommandLine read_command_line(std::span<const char* const> arguments);

// The texts for standard output and standard error; `program` is the name it was started by.
std::string usage_text(std::string_view program);
std::string version_text();
// The status of a command line refused.
inline constexpr int usage_error_status = 2;

}  // namespace talvek::terminal
