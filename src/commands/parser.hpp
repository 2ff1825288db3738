#pragma once
// The command language of the command field: bare line numbers and command words with their
// operands; the marked range of d, m and c; and the dispatch of accepted commands.
// commands/ holds the command language and what it runs: find and change, the line operations.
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

// The find that the main loop runs instead of dispatching when F9 or Shift+F9 submitted a range
// command (FIND_HIGHLIGHT still set): it moves the current line, and the range with it, to the
// next occurrence of the search string; the command text stays in the field.
void run_range_find(Editor& editor);

}  // namespace talvek
