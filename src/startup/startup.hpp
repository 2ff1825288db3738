#pragma once
// Program entry and the spine of the editor: start-up, opening files, the main loop, the end.
// startup/ is the top of the editor's behaviour folders; main.cpp enters it through run.hpp.
#include <cstdint>
#include <span>
#include <string_view>

#include "editor/command_field.hpp"

namespace talvek {

struct Editor;

// Claims memory, probes keyboard and display, reads the settings, then opens a file and runs
// the main loop. Ends only through `exit_program` (or "System error" when memory cannot be had).
[[noreturn]] void start_up(Editor& editor);
// Resets the file state and opens a file: the one named in the command field, or one named at
// the file prompt. Returns with a file open.
void start_editing(Editor& editor);
// Alternates between the command field and the data area; shows the file prompt after a file
// is closed; ends the program when F8 waits after a close.
[[noreturn]] void main_loop(Editor& editor);
// Leaves the console blank in 0Fh with the cursor at the top left, the border black and the
// keyboard rate back to its default (unless the settings keep it), then ends with exit code 0.
[[noreturn]] void exit_program(Editor& editor);

// Copies the file name from a DOS command tail into the command field: the first word after
// the leading blank, at most 66 characters; no name when the tail is shorter than 2.
void copy_command_tail(CommandField& field, std::string_view tail);

}  // namespace talvek
