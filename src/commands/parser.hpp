#pragma once
// The command language of the command field: bare line numbers and command words with their
// operands; the marked range of d, m and c; and the dispatch of accepted commands.
#include "commands/command_table.hpp"

namespace talvek {

struct Editor;

// Parses and checks the command field when it is submitted (Enter, F9, Shift+F9 or a vertical
// key; FIND_HIGHLIGHT and LEAVE_LINE say which). True: the command was accepted and the current
// command code says what the main loop is to run (0 for nothing). False: it was refused with a
// message (the cursor on the offending character), or it was carried out completely (a line
// number, an insert, a print).
bool execute_command_field(Editor& editor);

// Runs the accepted command by the current command code: the line commands d, m, c and t, or a
// find for every other code.
void dispatch_command(Editor& editor);

// Forgets the marked range, redraws the prefix area and blanks the mode name; nothing when no
// range is marked.
void drop_marked_range(Editor& editor);

// While RANGE_MARKING is set, makes the marked range run from its anchor to the current line
// (smaller first). Called after every change of the current line; the caller redraws the prefix.
void follow_marked_range(Editor& editor);

}  // namespace talvek
