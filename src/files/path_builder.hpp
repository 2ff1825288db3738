#pragma once
// Turning a typed file name into a full DOS path: drive, directories, an 8.3 name.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "editor/path_buffer.hpp"

namespace talvek {

struct Editor;

// The longest path of a file to open: it must fit the header's file-name field, which is also
// where the save takes its path from.
inline constexpr int max_file_path_length = 68;

enum class PathOutcome : std::uint8_t {
    file,            // a file name: open it
    file_list,       // empty, directory, "name." or a wildcard: the path holds a search pattern
    name_rule,       // the name breaks a naming rule, or the path would not fit
    path_not_found,  // the current directory could not be had
};

// Builds the path from a name as typed (ending at its first blank or at the end of `name`), the
// letter of the start-up drive and the current directory of the current drive as DOS gives it
// ("" for the root, "SUB\DEEPER" otherwise).
PathOutcome build_path(std::span<const std::uint8_t> name, char startup_drive, std::string_view current_directory,
                       PathBuffer& path);

// The letter of the drive that was current at start-up.
char startup_drive_letter(const Editor& editor);

// The same from the name in the file-name work area (up to its last non-blank character, blanks
// inside belonging to the name), asking the machine for the current directory. A name that
// breaks the DOS rules, or holds blanks, is taken as a host name: the machine maps it to the DOS
// path of that host file or directory (an alias for a long name), which must then fit.
PathOutcome build_path(Editor& editor);

}  // namespace talvek
